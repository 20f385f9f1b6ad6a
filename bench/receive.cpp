// SPDX-License-Identifier: GPL-3.0-or-later
// Connections fed through ptys we make: bulk receive against cat, a paced load, and the
// UI thread's timer delay under a flood and beside a stalled line.
#include "benches.h"
#include "benchutil.h"

#include "app/forms.h"
#include "app/umain.h"
#include "common/ptypair.h"
#include "platform/serial/capture.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

using namespace bench;

namespace {

// Sizes are counted in binary units but throughput in decimal megabytes: 16 MiB per port is
// reported as about 16.8 MB.
constexpr double kMiB = 1024.0 * 1024.0;

struct Ports
{
    // The pairs are owned here and masters() hands out bare descriptors, so a Ports must outlive
    // the Feeder and Window that use it. The benchmarks declare it first, which destroys it last.
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<int> masters() const
    {
        std::vector<int> fds;
        for (const auto &p : ptys)
            fds.push_back(p->masterFd());
        return fds;
    }
};

Ports makePorts(int n)
{
    Ports ports;
    for (int i = 0; i < n; ++i) {
        ports.ptys.push_back(std::make_unique<PtyPair>());
        // Ends the process, since figures taken with fewer ports than asked for would mean
        // nothing.
        if (!ports.ptys.back()->isValid())
            qFatal("cannot make a pty");
    }
    return ports;
}

// The program's window, shown, with the first `n` Connections switched on to our ptys.
class Window
{
public:
    // Needs at least one pty and no more than there are entries in AllConnections, as the i-th pty
    // goes to the i-th Connection. On return each of these is switched on and its bytes are being
    // counted, so a Feeder may start at once.
    explicit Window(const Ports &ports)
    {
        createForms();
        // Con A's terminal in view, as a user watching a line has it.
        FmMain->PageControl1->setTabIndex(0);
        QElapsedTimer shown;
        shown.start();
        // Events must be processed for the window to get exposed at all. After 10 s the run goes
        // on even if it is not.
        while (!(FmMain->windowHandle() && FmMain->windowHandle()->isExposed()) &&
               shown.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Sized before the handlers below are connected, because each writes to its own element by
        // index.
        received.assign(ports.ptys.size(), 0);
        for (size_t i = 0; i < ports.ptys.size(); ++i) {
            const Connection &c = FmMain->connection(AllConnections[i]);
            // Never the laid-out COM1 (the console here): only a pty of ours.
            c.Serial->setDevice(ports.ptys[i]->slavePath());
            c.Switch->setChecked(false); // on
            if (!c.Serial->Active())
                qFatal("cannot switch on %s", qPrintable(ports.ptys[i]->slavePath()));
            // The read count arrives as text and is added up as an increment. Other status reasons
            // are ignored.
            QObject::connect(
                c.Serial, &TLazSerial::OnStatus, FmMain,
                [this, i](QObject *, LazSerial::THookSerialReason r, const QString &v) {
                    if (r == LazSerial::HR_ReadCount)
                        received[i] += v.toULongLong();
                });
        }
        QApplication::processEvents();
    }
    // Closing may post further events; one more pass through the queue handles them before the
    // ptys go away.
    ~Window()
    {
        FmMain->close();
        QApplication::processEvents();
    }
    quint64 total() const
    {
        quint64 sum = 0;
        for (const quint64 r : received)
            sum += r;
        return sum;
    }
    // The slowest port's count, used to decide when every port is done. With no ports min_element
    // would return the end iterator, which must not be read.
    quint64 least() const { return *std::min_element(received.begin(), received.end()); }

    // What the terminals and the log hold.
    std::pair<quint64, quint64> stored() const
    {
        quint64 chars = 0;
        quint64 lines = 0;
        // The search goes through all levels of children, so each text view below the main window
        // counts, whether or not its tab is in view.
        for (const TTextView *v : FmMain->findChildren<TTextView *>()) {
            chars += v->store().byteCount();
            lines += quint64(v->store().lineCount());
        }
        return {chars, lines};
    }

    // Bytes received so far, one element per pty in the order of AllConnections.
    std::vector<quint64> received;
};

// Runs a nested event loop, so the window goes on receiving and painting while a 1 ms timer asks
// done(). It doesn't tell whether done() or the timeout ended it; callers that care check their
// condition again. With a done() that is always false it is a plain wait that keeps the UI alive.
void runUntil(const std::function<bool()> &done, double timeoutSeconds)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    const double deadline = now() + timeoutSeconds;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // done() runs on every tick, also the last one, so it may do periodic work of its own, as
        // benchSoak's does.
        if (done() || now() > deadline)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

struct Rate
{
    // Wall-clock time of the run; cpu is the CPU time of all the cats added up.
    double seconds = 0;
    double cpu = 0;
};

// cat reading each slave to /dev/null, fed the same way.
Rate catReference(int n, quint64 perPort)
{
    Ports ports = makePorts(n);
    std::vector<Child> cats;
    for (const auto &p : ports.ptys)
        cats.push_back(spawn({"cat"}, p->slavePath().toLocal8Bit()));
    // Gives the cats time to start, so that their start is neither timed nor missed by the
    // baseline taken next.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<qint64> base;
    // A process may have read other data before the feed, while starting for one. Only what
    // exceeds this baseline counts as received.
    for (const Child &c : cats)
        base.push_back(bytesRead(c.pid));
    // A rate of 0 feeds as fast as the ptys take it, and perPort limits the bytes for each of
    // them.
    Feeder feeder(ports.masters(), 0, perPort);
    const double t0 = now();
    feeder.start();
    for (;;) {
        bool done = true;
        for (size_t i = 0; i < cats.size(); ++i)
            done = done && bytesRead(cats[i].pid) - base[i] >= qint64(perPort);
        // All cats must have reached perPort, so the slowest sets the time. The 120 s limit is the
        // same as for the program's own run.
        if (done || now() - t0 > 120)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The time is taken before the feeder and the cats are shut down, so that this work is left
    // out of it.
    Rate r{now() - t0, 0};
    feeder.stop();
    for (Child &c : cats) {
        // The CPU time is read only after end().
        c.end();
        r.cpu += c.cpu;
    }
    return r;
}

} // namespace

// Sends the same amount first through cat and then through the program, so each figure has a
// reference from the same machine and moment. The exit status tells only whether all bytes arrived
// and, with capture, reached the files; a missed speed or memory goal shows in the printed figures
// alone.
int benchReceive(int n, bool capture)
{
    const auto perPort = quint64(envNumber("BENCH_MIB", 16) * kMiB);
    const Rate cat = catReference(n, perPort);
    // Decimal megabytes over all ports: 16 MiB on each of 4 ports is 67 108 864 bytes, or about
    // 67.1 MB.
    const double mb = double(perPort) * n / 1e6;

    Ports ports = makePorts(n);
    Window window(ports);
    // A raw capture of each Connection, on the disk the temporary folder is on.
    QTemporaryDir captures;
    // The captures start before the baselines below are taken, so opening the files is not part of
    // the figures.
    if (capture) {
        for (int i = 0; i < n; ++i) {
            FileCapture *c = FmMain->connection(AllConnections[size_t(i)]).Capture;
            c->setFileName(captures.filePath(QString::number(i)));
            c->setActive(true);
        }
    }
    // Memory and CPU are taken once the window is up, so that the figures hold what receiving adds
    // and not what building the window costs.
    const qint64 rss0 = residentBytes();
    const double cpu0 = processCpu();
    Feeder feeder(ports.masters(), 0, perPort);
    const double t0 = now();
    feeder.start();
    // Waits for the slowest port, as the reference run does.
    runUntil([&] { return window.least() >= perPort; }, 120);
    const double seconds = now() - t0;
    feeder.stop();
    // The feeder works inside this process, so its own CPU time is in processCpu() and has to be
    // taken off again.
    const double cpu = processCpu() - cpu0 - feeder.cpuSeconds();
    // Let the last frame paint before the memory is read.
    runUntil([] { return false; }, 0.05);
    const qint64 rss = residentBytes() - rss0;
    const auto [chars, lines] = window.stored();

    const QString prefix = QStringLiteral("receive.%1port").arg(n) +
                           (capture ? QStringLiteral(".capture") : QString());
    bool complete = window.least() >= perPort;
    for (int i = 0; capture && i < n; ++i) {
        // Every byte received is in its file once the capture has stopped.
        FileCapture *c = FmMain->connection(AllConnections[size_t(i)]).Capture;
        // Stopped before the file is measured, because bytes may still be on their way to the disk
        // while the capture runs.
        c->setActive(false);
        const QString file = captures.filePath(QString::number(i));
        // The wait is over when the file is at least as large as the count; the check after it
        // wants the exact size, so surplus bytes fail as well as lost ones.
        runUntil([&] { return quint64(QFileInfo(file).size()) >= window.received[size_t(i)]; }, 30);
        complete = complete && c->Error().isEmpty() &&
                   quint64(QFileInfo(file).size()) == window.received[size_t(i)];
    }
    // An incomplete run never meets the goal, however fast it was. If cat reaches 100 MB/s, the
    // program needs 80.
    print(prefix + QStringLiteral(".throughput"), mb / seconds, QStringLiteral("MB/s"),
          mb / cat.seconds, QStringLiteral("cat"), QStringLiteral(">= 0.8 x cat"),
          int(complete && mb / seconds >= 0.8 * mb / cat.seconds),
          {{QStringLiteral("mb"), mb}, {QStringLiteral("complete"), complete ? 1 : 0}});
    print(prefix + QStringLiteral(".cpu"), cpu / mb, QStringLiteral("s/MB"), cat.cpu / mb,
          QStringLiteral("cat"), QStringLiteral("<= 0.01 s/MB"), int(cpu / mb <= 0.01));
    // Filled in field by field because the reference and the goal exist only if some text was
    // stored.
    Figure memory;
    memory.name = prefix + QStringLiteral(".memory");
    memory.value = double(rss) / mb;
    memory.unit = QStringLiteral("B/MB");
    if (chars > 0) {
        // The goal's bound for what is stored.
        memory.reference = (1.5 * double(chars) + 16.0 * double(lines)) / mb;
        memory.referenceName = QStringLiteral("1.5 B per stored char + 16 B per line");
        memory.goal = QStringLiteral("<= reference");
        memory.met = int(memory.value <= memory.reference);
        memory.extra = {{QStringLiteral("stored_chars"), double(chars)},
                        {QStringLiteral("stored_lines"), double(lines)}};
    }
    print(memory);
    return complete ? 0 : 1;
}

namespace {

struct PacedLoad
{
    const char *name;
    int ports;
    // Per port, not for the whole load: 115 200 baud at ten bits a byte is 11 520 bytes/s, or
    // about 115 bytes in each 10 ms piece.
    double bytesPerSecond;
    double tickMs;
};

// The loads people use: 115 200 baud in 10 ms pieces, and 921 600 baud on four ports in 1 ms
// pieces (8N1: ten bits a byte).
constexpr PacedLoad kPacedLoads[] = {
    {"1port_115200baud_10ms", 1, 11520, 10},
    {"4port_921600baud_1ms", 4, 92160, 1},
};

// cat on each pty at the same load: what reading alone costs, in % of a core.
double catPacedShare(const PacedLoad &load, double seconds)
{
    Ports ports = makePorts(load.ports);
    std::vector<Child> cats;
    for (const auto &p : ports.ptys)
        cats.push_back(spawn({"cat"}, p->slavePath().toLocal8Bit()));
    // The amount of 0 sets no limit, so feeding goes on until stop().
    Feeder feeder(ports.masters(), load.bytesPerSecond, 0, load.tickMs);
    const double t0 = now();
    feeder.start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    feeder.stop();
    const double wall = now() - t0;
    double cpu = 0;
    for (Child &c : cats) {
        c.end();
        cpu += c.cpu;
    }
    // The sum over all cats against the wall time: 0.3 s of CPU in a 30 s run is 1 %. Several cats
    // together could exceed 100 %.
    return 100 * cpu / wall;
}

// From a data event of the first terminal to the next paint of its lines, in ms.
class LatencyProbe : public QObject
{
public:
    // Joins two sources: the status signal starts the clock when data arrives, and the event
    // filter on the terminal's viewport stops it at the next paint.
    explicit LatencyProbe(const Connection &c)
    {
        c.Term->viewport()->installEventFilter(this);
        connect(c.Serial, &TLazSerial::OnStatus, this,
                [this](QObject *, LazSerial::THookSerialReason r, const QString &) {
                    // Only the first data event after a paint starts the clock, so a sample tells
                    // how long the oldest unpainted data has waited.
                    if (r == LazSerial::HR_ReadCount && m_since < 0)
                        m_since = now();
                });
    }
    std::vector<double> samples;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The sample is taken as the paint event arrives, before the viewport handles it. A paint
        // with no data waiting gives no sample.
        if (event->type() == QEvent::Paint && m_since >= 0) {
            samples.push_back((now() - m_since) * 1000);
            m_since = -1;
        }
        // Returning false passes the event on; otherwise the viewport would never paint.
        return false;
    }

private:
    // Start of the current wait; negative while no data waits for a paint.
    double m_since = -1;
};

// Takes a copy, because sorting would disturb the caller's order. The index is p times the size,
// rounded down and held to the last element: of 5 samples, 0.5 gives index 2 and 1.0 gives 5, held
// to 4, the maximum. No samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

// Each load runs twice for the same time, first into cat and then into a fresh window, so the
// default of 30 s makes about two minutes for the two loads. It returns 0 whether or not the goal
// is met.
int benchPaced()
{
    const double seconds = envNumber("BENCH_PACED_SECONDS", 30);
    for (const PacedLoad &load : kPacedLoads) {
        const double cat = catPacedShare(load, seconds);
        Ports ports = makePorts(load.ports);
        Window window(ports);
        // Connection A is the one whose terminal the Window brought to the front, so its viewport
        // is the one that gets paints.
        LatencyProbe probe(FmMain->connection(ConnectionId::A));
        Feeder feeder(ports.masters(), load.bytesPerSecond, 0, load.tickMs);
        const double cpu0 = processCpu();
        const double t0 = now();
        feeder.start();
        runUntil([] { return false; }, seconds);
        feeder.stop();
        const double wall = now() - t0;
        const double share = 100 * (processCpu() - cpu0 - feeder.cpuSeconds()) / wall;
        const QString prefix = QStringLiteral("paced.") + QLatin1String(load.name);
        // The empty goal goes with -1, a figure that carries no verdict.
        print(
            prefix + QStringLiteral(".cpu_share"), share, QStringLiteral("% of a core"), cat,
            QStringLiteral("cat on each pty"), {}, -1,
            {{QStringLiteral("x_cat"), cat > 0 ? share / cat : 0},
             {QStringLiteral("seconds"), wall},
             {QStringLiteral("bytes_per_port_per_s"), double(window.total()) / load.ports / wall}});
        const double p99 = percentile(probe.samples, 0.99);
        print(prefix + QStringLiteral(".line_shown_p99"), p99, QStringLiteral("ms"), 0, {},
              QStringLiteral("<= 50 ms"), int(p99 <= 50),
              {{QStringLiteral("max_ms"), percentile(probe.samples, 1.0)},
               {QStringLiteral("median_ms"), percentile(probe.samples, 0.5)},
               {QStringLiteral("frames"), double(probe.samples.size())}});
    }
    return 0;
}

namespace {

// Delays of a 1 ms timer on the UI thread, in ms.
std::vector<double> timerDelays(double seconds)
{
    std::vector<double> delays;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    double last = now();
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        const double t = now();
        // The lateness is the gap between two ticks less the 1 ms period: ticks 6 ms apart give 5
        // ms. A tick that comes early counts as 0.
        delays.push_back(std::max(0.0, (t - last) * 1000 - 1));
        last = t;
    });
    timer.start(1);
    // Set again after the start, so the first gap does not include setting up the timer.
    last = now();
    runUntil([] { return false; }, seconds);
    return delays;
}

} // namespace

// Measures the timer on the idle window first and then under the flood, so the reference shows
// what the desktop and the event loop cost by themselves.
int benchResponsiveness()
{
    const double seconds = envNumber("BENCH_FLOOD_SECONDS", 5);
    Ports ports = makePorts(4);
    Window window(ports);
    const double idle = percentile(timerDelays(1), 0.99);
    // Neither rate nor amount is limited: the flood lasts until stop(), and so covers the whole of
    // the measurement.
    Feeder feeder(ports.masters(), 0, 0);
    feeder.start();
    const std::vector<double> delays = timerDelays(seconds);
    feeder.stop();
    const double p99 = percentile(delays, 0.99);
    print(QStringLiteral("responsiveness.4port_flood.timer_p99"), p99, QStringLiteral("ms"), idle,
          QStringLiteral("idle p99"), QStringLiteral("<= 16 ms"), int(p99 <= 16),
          {{QStringLiteral("max_ms"), percentile(delays, 1.0)},
           {QStringLiteral("samples"), double(delays.size())},
           {QStringLiteral("mb_received"), double(window.total()) / 1e6}});
    return 0;
}

// A sends to a pty nobody reads while B is flooded: the UI thread's timer must not stall.
int benchStalledLine()
{
    const double seconds = envNumber("BENCH_STALL_SECONDS", 8);
    const int limitMs = int(envNumber("BENCH_STALL_LIMIT_MS", 3000));
    Ports ports = makePorts(2);
    Window window(ports);
    const Connection &a = FmMain->connection(ConnectionId::A);
    // With the defaults the 8 s run is longer than this 3 s limit, so a blocked write can run into
    // it while the timer is being watched.
    a.Serial->SynSer()->setDeadlockTimeout(limitMs);
    // A pty has no modem inputs: send all the same.
    a.Serial->setSendWithoutModemInputs(true);
    a.SendMemo->setLines({QString(8000, QLatin1Char('x'))});
    qint64 discarded = 0;
    QObject::connect(a.Serial, &TLazSerial::OutputDiscarded, FmMain,
                     [&discarded](QObject *, qint64 n, int) { discarded += n; });
    QTimer tick;
    tick.setInterval(100);
    // Raises A's timer signal by hand ten times a second instead of starting that timer.
    QObject::connect(&tick, &QTimer::timeout, FmMain, [&a] { emit a.Timer->OnTimer(a.Timer); });
    // Only B's pty is fed. Nothing reads from A's master, so what A sends fills the pty's buffer
    // until it takes no more.
    Feeder feeder({ports.ptys[1]->masterFd()}, 0, 0);
    feeder.start();
    tick.start();
    const std::vector<double> delays = timerDelays(seconds);
    tick.stop();
    feeder.stop();
    const double p99 = percentile(delays, 0.99);
    print(QStringLiteral("stalled_line.timer_p99"), p99, QStringLiteral("ms"), double(limitMs),
          QStringLiteral("write limit"), QStringLiteral("<= 16 ms"), int(p99 <= 16),
          {{QStringLiteral("max_ms"), percentile(delays, 1.0)},
           {QStringLiteral("seconds"), seconds},
           {QStringLiteral("a_bytes_taken"), double(a.Serial->BytesSent())},
           {QStringLiteral("a_bytes_discarded"), double(discarded)},
           {QStringLiteral("b_mb_received"), double(window.received[1]) / 1e6}});
    return 0;
}

// Four ports at full pty speed (or BENCH_SOAK_RATE bytes/s each) until BENCH_SOAK_GIB have
// gone through: the resident set every second, which the scrollback budgets keep flat.
int benchSoak()
{
    // The total is shared out evenly: the default 4 GiB makes 1 GiB for each of the four ports.
    const auto total = quint64(envNumber("BENCH_SOAK_GIB", 4) * kMiB * 1024);
    const double rate = envNumber("BENCH_SOAK_RATE", 0);
    const double limit = envNumber("BENCH_SOAK_SECONDS", 3600);
    const double every = envNumber("BENCH_SOAK_REPORT_SECONDS", 1);
    constexpr int kPorts = 4;
    Ports ports = makePorts(kPorts);
    Window window(ports);
    quint64 budgets = 0;
    // The sum of all scrollback limits tells later from which byte count on the views should be
    // full.
    for (const TTextView *v : FmMain->findChildren<TTextView *>())
        budgets += quint64(v->ScrollbackBytes());
    const qint64 rss0 = residentBytes();
    Feeder feeder(ports.masters(), rate, total / kPorts);
    const double t0 = now();
    feeder.start();
    double nextReport = t0 + every;
    double beforeFull = 0; // bytes of RSS per byte received, before the terminals' budgets fill
    std::vector<qint64> flat;
    // The condition also does the reporting: it is asked about every millisecond and prints
    // whenever a report is due.
    runUntil(
        [&] {
            const double t = now();
            if (t >= nextReport) {
                // Moved on by the interval and not set from the current time, so a late report
                // does not shift the ones after it.
                nextReport += every;
                const qint64 rss = residentBytes();
                const quint64 got = window.total();
                print(QStringLiteral("soak.rss"), double(rss) / kMiB, QStringLiteral("MiB"), 0, {},
                      {}, -1,
                      {{QStringLiteral("seconds"), t - t0},
                       {QStringLiteral("received_mib"), double(got) / kMiB},
                       {QStringLiteral("dropped_lines_a"),
                        double(FmMain->connection(ConnectionId::A).Term->DroppedLines())}});
                // Overwritten at each report until the slowest port has 60 MiB, so the last value
                // before that point is the one printed at the end.
                if (double(window.least()) < 60 * kMiB)
                    beforeFull = double(rss - rss0) / double(got);
                // Once every budget has been filled twice over.
                if (got > 2 * budgets)
                    flat.push_back(rss);
            }
            // The time limit is normally met here; the timeout passed to runUntil lies a minute
            // later and is only a backstop.
            return window.total() >= total || t - t0 > limit;
        },
        limit + 60);
    feeder.stop();
    // After the feeder has stopped, its last bytes may still be in the ptys, so they get up to 30
    // s to arrive before the counts are compared.
    runUntil([&] { return window.total() >= feeder.written(); }, 30);
    const double seconds = now() - t0;
    const bool complete = window.total() == feeder.written();
    double spread = 0;
    // A spread needs two samples. With a lowest value of 200 MiB and a highest of 210 MiB it is
    // 0.05, printed as 5 %.
    if (flat.size() > 1) {
        const auto [lo, hi] = std::minmax_element(flat.begin(), flat.end());
        spread = double(*hi - *lo) / double(*lo);
    }
    print(QStringLiteral("soak.rss_spread_once_full"), 100 * spread, QStringLiteral("%"), 0, {},
          QStringLiteral("<= 10 %"), int(!flat.empty() && spread <= 0.10),
          {{QStringLiteral("samples"), double(flat.size())},
           {QStringLiteral("gib_received"), double(window.total()) / kMiB / 1024},
           {QStringLiteral("gib_written"), double(feeder.written()) / kMiB / 1024},
           {QStringLiteral("every_byte_seen"), complete ? 1 : 0},
           {QStringLiteral("seconds"), seconds},
           {QStringLiteral("mb_per_s"), double(window.total()) / 1e6 / seconds}});
    // Still 0 if no report fell before the 60 MiB mark; then there is no figure to print.
    if (beforeFull > 0)
        print(QStringLiteral("soak.memory_before_budget"), beforeFull,
              QStringLiteral("B of RSS per B received"), 0, {}, QStringLiteral("<= 1.2"),
              int(beforeFull <= 1.2));
    return complete ? 0 : 1;
}
