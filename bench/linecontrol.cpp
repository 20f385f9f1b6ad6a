// SPDX-License-Identifier: GPL-3.0-or-later
// The line control window: the CPU it costs hidden and shown with four open ports, and the
// window's line test from A to B over two ptys joined by an in-process relay.
#include "benches.h"
#include "benchutil.h"
#include "common/ptypair.h"
#include "common/ptyrelay.h"

#include "app/forms.h"
#include "app/linecontrol.h"
#include "app/umain.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/linetest.h"
#include "platform/widgets/ecswitch.h"
#include "session/inipropstorage.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <array>

using namespace bench;

namespace {

// Measures processor use of the whole process while an event loop runs, then the throughput of a
// line test. cpuPercentOver divides CPU time by wall time, so several busy threads can give more
// than 100. benchLineControl opens every connection on a pty of its own, takes the idle figures
// with the control hidden and then shown, and last joins the first two ptys for the test.
double cpuPercentOver(double seconds)
{
    const double cpu0 = processCpu();
    const double t0 = now();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (processCpu() - cpu0) / (now() - t0) * 100;
}

} // namespace

int benchLineControl()
{
    QTemporaryDir dir;
    TIniPropStorage::setSessionFileOverride(dir.filePath(QStringLiteral("session.ini")));
    std::array<PtyPair, 4> ptys;
    createForms();
    for (const Connection &c : FmMain->connections()) {
        // The connection's id picks the pty, so ids have to stay within 0 to 3.
        const PtyPair &pty = ptys[size_t(c.id)];
        if (!pty.isValid())
            qFatal("cannot make a pty");
        // Never the laid-out COM1 (the console here): only a pty of ours.
        c.Serial->setDevice(pty.slavePath());
        c.Serial->setBaudRate(LazSerial::br115200);
        c.Switch->setChecked(false);
        if (!c.Serial->Active())
            qFatal("cannot switch on %s", qPrintable(pty.slavePath()));
    }
    auto *control = FmMain->findChild<LineControl *>(QStringLiteral("LineControl"));
    const double seconds = envNumber("BENCH_IDLE_SECONDS", 3);
    cpuPercentOver(0.5); // the first paint is not counted
    print(QStringLiteral("linecontrol_hidden_cpu"), cpuPercentOver(seconds), QStringLiteral("%"), 0,
          {}, {}, -1, {{QStringLiteral("polling"), control->polling() ? 1 : 0}});
    control->show();
    // Lets the work of showing the window pass before the measured stretch.
    cpuPercentOver(0.5);
    print(QStringLiteral("linecontrol_shown_cpu"), cpuPercentOver(seconds), QStringLiteral("%"), 0,
          {}, {}, -1, {{QStringLiteral("polling"), control->polling() ? 1 : 0}});

    // Made only now, so the relay adds nothing to the idle figures. It joins the master ends, so
    // what is written to one slave comes out at the other.
    PtyRelay relay(ptys[0].masterFd(), ptys[1].masterFd());
    LineTest *test = control->lineTest();
    test->setBytes(qint64(envNumber("BENCH_MIB", 4) * 1024 * 1024));
    const double t0 = now();
    const double cpu0 = processCpu();
    QEventLoop loop;
    // Connected before start, so that the signal finds the loop listening.
    QObject::connect(test, &LineTest::finished, &loop, &QEventLoop::quit);
    test->start();
    loop.exec();
    print(QStringLiteral("linecontrol_linetest_pty_rate"), test->BytesPerSecond() / (1024 * 1024),
          QStringLiteral("MiB/s"), 0, {}, {}, -1,
          {{QStringLiteral("bytes"), double(test->Received())},
           {QStringLiteral("process_cpu_s"), processCpu() - cpu0},
           {QStringLiteral("wall_s"), now() - t0},
           {QStringLiteral("passed"), test->passed() ? 1 : 0}});
    // Read before the delete, because the control that handed out the test is a descendant of
    // FmMain.
    const bool passed = test->passed();
    // The form goes first, while the ptys and the relay are still there.
    delete FmMain;
    return passed ? 0 : 1;
}
