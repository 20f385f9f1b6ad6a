// SPDX-License-Identifier: GPL-3.0-or-later
// How long handed-over bytes wait before a running capture has them in its file: what a
// crash would lose.
#include "benches.h"
#include "benchutil.h"

#include "platform/serial/capture.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

using namespace bench;

// Hands a 64-byte piece to an active capture every 37 ms and looks at the file's size every
// millisecond. Growth of the file is matched to the hand-over times in order, which gives one
// delay per piece. Both timers run in the same event loop, so the two vectors need no lock.
int benchCaptureFlush()
{
    const double seconds = envNumber("BENCH_CAPTURE_SECONDS", 5);
    constexpr qsizetype kPiece = 64;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flush.log"));
    FileCapture capture(true);
    capture.setFileName(path);
    capture.setActive(true);

    std::vector<double> handedOver; // when piece i was handed over
    std::vector<double> delays;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, &capture, [&] {
        handedOver.push_back(now());
        capture.received(QByteArray(kPiece, 'x'));
    });
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &capture, [&] {
        // Only whole pieces count: a file of 200 bytes holds 3.
        const auto written = size_t(QFileInfo(path).size() / kPiece);
        // delays.size() is the next piece to be matched; the minimum keeps it inside handedOver.
        while (delays.size() < std::min(written, handedOver.size()))
            delays.push_back((now() - handedOver[delays.size()]) * 1000);
    });
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    feed.start(37);
    poll.start(1);
    loop.exec();
    capture.setActive(false);

    std::sort(delays.begin(), delays.end());
    const double p50 = delays.empty() ? 0 : delays[delays.size() / 2];
    const double worst = delays.empty() ? 0 : delays.back();
    // With no piece seen in the file the goal counts as missed, although worst is then 0.
    print(QStringLiteral("capture.flush_delay_max"), worst, QStringLiteral("ms"), 0, {},
          QStringLiteral("<= 1000 ms"), int(!delays.empty() && worst <= 1000),
          {{QStringLiteral("p50_ms"), p50}, {QStringLiteral("pieces"), double(delays.size())}});
    return 0;
}
