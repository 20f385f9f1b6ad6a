// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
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

class QImage;
class QRect;

namespace testutils {

// Runs `action` on the next modal window as soon as it shows (the caller then runs the
// code that opens it); `action` is expected to close it.
void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs = 10000);

// The whole file; false or empty where it cannot be written or read.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Pixels of `rgb` (alpha not compared) within `area` of `image`, all of it by default.
int countPixels(const QImage &image, QRgb rgb);
int countPixels(const QImage &image, QRgb rgb, const QRect &area);

// A parent that records the keys its children let through, bare modifier keys aside.
class KeyRecordingParent : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace testutils
