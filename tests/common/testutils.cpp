// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include <utility>

namespace testutils {

std::vector<std::pair<const char *, TestFactory>> &registry()
{
    static std::vector<std::pair<const char *, TestFactory>> tests;
    return tests;
}

int registerTest(const char *name, TestFactory factory)
{
    registry().emplace_back(name, std::move(factory));
    return static_cast<int>(registry().size());
}

} // namespace testutils

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace testutils {

void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs)
{
    auto *poll = new QTimer;
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, remaining, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            action(modal);
        } else if (--*remaining <= 0) {
            poll->deleteLater();
            poll->stop();
        }
    });
    poll->start(10);
}

} // namespace testutils
