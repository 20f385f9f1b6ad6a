// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include <utility>

namespace testutils {

// Keeps the list of test classes that the shared main runs, and offers helpers for modal windows,
// files, pixel counts and key events. Classes register while static objects are initialised, in an
// order between source files that C++ leaves open, so the list is a function-local static, built
// at the first call.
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
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRect>
#include <QTimer>
#include <memory>

namespace testutils {

void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs)
{
    // The timer has no parent and frees itself on both ways out. At 10 ms a tick, the default
    // 10000 ms gives 1000 tries, then it ends without running the action.
    auto *poll = new QTimer;
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, remaining, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs: if that spins an event loop, another tick would find
            // the same window again.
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int countPixels(const QImage &image, QRgb rgb)
{
    return countPixels(image, rgb, image.rect());
}

int countPixels(const QImage &image, QRgb rgb, const QRect &area)
{
    // Clipping keeps pixel() in range; an area wholly outside the image becomes empty and counts
    // 0.
    const QRect inside = area & image.rect();
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    }
    return n;
}

void KeyRecordingParent::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    default:
        keys.append(event->key());
    }
}

} // namespace testutils
