// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace testutils {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Test classes register themselves at static-init time; the shared main runs them in order.
int registerTest(const char *name, TestFactory factory);

} // namespace testutils

#define TETRALINE_TEST(Class)                                                                      \
    static const int tetraline_registered_##Class =                                                \
        testutils::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); })

class QWidget;

namespace testutils {

// Runs `action` on the next modal window as soon as it shows (the caller then runs the
// code that opens it); `action` is expected to close it.
void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs = 10000);

} // namespace testutils
