// SPDX-License-Identifier: GPL-3.0-or-later
// Find over a large view: time to the result, and how long the event loop waits meanwhile.
#include "benches.h"
#include "benchutil.h"

#include "app/findbar.h"
#include "platform/textview/textview.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace bench;

namespace {

// Times searches through a FindBar over a view filled with numbered lines. search sets the text
// and the case option, starts findNext and turns the event loop until the bar stops searching,
// while a zero-interval timer records the time between its ticks. Each case returns its
// measurements in a Run, from which benchFind prints one figure for the time and one for the
// longest gap.
struct Run
{
    double seconds = 0;
    double longestGap = 0;
    int ticks = 0;
    bool found = false;
};

// One search through the bar while a zero-interval timer measures the gaps between its ticks.
Run search(FindBar &bar, const QString &text, bool matchCase)
{
    bar.setText(text);
    bar.setMatchCase(matchCase);
    Run run;
    double last = now();
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double t = now();
        run.longestGap = std::max(run.longestGap, t - last);
        last = t;
        ++run.ticks;
    });
    ticker.start();
    // Lets events already waiting, such as the first paint, run before the clock starts.
    QApplication::processEvents();
    const double t0 = now();
    last = t0;
    bar.findNext();
    // Does not sleep for long, since the zero-interval ticker keeps the loop supplied with events.
    while (bar.Searching())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.seconds = now() - t0;
    // Counts the stretch after the last tick too, which the ticker did not see.
    run.longestGap = std::max(run.longestGap, now() - last);
    run.found = bar.Result().startsWith(QLatin1String("Line"));
    return run;
}

} // namespace

int benchFind()
{
    const auto lines = qsizetype(envNumber("BENCH_FIND_LINES", 2000000));
    QWidget window;
    auto *view = new TTextView(&window);
    view->setObjectName(QStringLiteral("Mem_Bench"));
    // The largest possible budget, so that the scrollback limit does not drop lines while filling.
    view->setScrollbackBytes(std::numeric_limits<qint64>::max());
    const QByteArray line = linePattern(64).left(62);
    for (qsizetype i = 0; i < lines; ++i)
        view->appendBytes(line);
    // Placed after all other lines. At the default 2000000 lines of 62 characters, about 118 MiB
    // of text come before it.
    view->appendBytes("the one needle at the end");
    FindBar bar(view, &window);
    window.resize(640, 400);
    window.show();

    struct Case
    {
        const char *name;
        const char *text;
        bool matchCase;
    };
    // The upper-case needle occurs only when case is ignored, and the third text occurs nowhere in
    // the view.
    for (const Case &c : {Case{"case", "needle", true}, Case{"any_case", "NEEDLE", false},
                          Case{"not_found", "no such text", false}}) {
        const Run run = search(bar, QString::fromLatin1(c.text), c.matchCase);
        const double mib = double(view->store().byteCount()) / (1 << 20);
        print(QStringLiteral("find.%1.time_to_result").arg(QLatin1String(c.name)),
              run.seconds * 1e3, QStringLiteral("ms"), 0, {}, {}, -1,
              {{QStringLiteral("lines"), double(view->lineCount())},
               {QStringLiteral("mib_per_s"), mib / run.seconds},
               {QStringLiteral("found"), run.found ? 1 : 0}});
        print(QStringLiteral("find.%1.longest_event_loop_gap").arg(QLatin1String(c.name)),
              run.longestGap * 1e3, QStringLiteral("ms"), 0, {}, QStringLiteral("<= 20 ms"),
              int(run.longestGap * 1e3 <= 20), {{QStringLiteral("ticks"), double(run.ticks)}});
    }
    return 0;
}
