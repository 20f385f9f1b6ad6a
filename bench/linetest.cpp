// SPDX-License-Identifier: GPL-3.0-or-later
// The line test over two ptys joined by a relay thread: its rate when the line is as fast as
// the ptys, and its CPU time at a paced 115200 baud.
#include "benches.h"
#include "benchutil.h"
#include "common/ptypair.h"

#include "platform/serial/linetestrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

using namespace bench;

namespace {

// Copies a's master into b's, at `bytesPerSecond` (0: as fast as they go), until told.
class Relay
{
public:
    // The thread starts here, in the initialiser list. That is sound because m_thread is declared
    // last, after every member run uses.
    Relay(int from, int to, double bytesPerSecond)
        : m_from(from)
        , m_to(to)
        , m_rate(bytesPerSecond)
        , m_thread([this] { run(); })
    {}
    ~Relay() { stop(); }
    // May be called again: runTest stops the relay itself and the destructor repeats it.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The relay thread's own CPU time, known once stopped.
    double cpuSeconds() const { return m_cpu; }

private:
    void run()
    {
        const double start = now();
        double moved = 0;
        char buffer[4096];
        while (!m_stop) {
            size_t wanted = sizeof buffer;
            if (m_rate > 0) {
                // The allowance is what the elapsed time permits less what was moved. At 11520
                // bytes per second, 10 ms permit 115 bytes; with 100 moved, 15 are left. Time with
                // nothing to read adds to it.
                const double allowed = (now() - start) * m_rate - moved;
                // Less than a byte is due, so sleep a millisecond rather than spin, which would
                // burn CPU time.
                if (allowed < 1) {
                    usleep(1000);
                    continue;
                }
                wanted = size_t(qMin<double>(allowed, sizeof buffer));
            }
            pollfd in{m_from, POLLIN, 0};
            // The timeout bounds how long stop waits for a relay with no input.
            if (poll(&in, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(m_from, buffer, wanted);
            if (n <= 0)
                continue;
            // A write may take only part of the buffer, so the rest is offered again once the
            // target has room. A stop in between drops what is left.
            for (ssize_t done = 0; done < n && !m_stop;) {
                const ssize_t w = ::write(m_to, buffer + done, size_t(n - done));
                if (w > 0) {
                    done += w;
                } else {
                    pollfd out{m_to, POLLOUT, 0};
                    poll(&out, 1, 50);
                }
            }
            moved += double(n);
        }
        // Written as the thread ends and read after the join, so it needs no atomic.
        m_cpu = threadCpu();
    }

    int m_from;
    int m_to;
    double m_rate;
    std::atomic<bool> m_stop{false};
    double m_cpu = 0;
    std::thread m_thread;
};

struct Result
{
    qint64 received = 0;
    double bytesPerSecond = 0;
    double wall = 0;
    double cpu = 0; // the test's own, the relay's taken out
    bool passed = false;
};

// Runs one test from pty a to pty b and waits for finished. The callers here set either bytes or
// seconds and pass 0 for the other.
Result runTest(double relayRate, qint64 bytes, double seconds)
{
    PtyPair a;
    PtyPair b;
    if (!a.isValid() || !b.isValid())
        qFatal("cannot make a pty");
    LineTestSettings settings;
    settings.from = a.slavePath();
    settings.to = b.slavePath();
    SerialPortLineTestLink link;
    if (!link.open(settings))
        qFatal("%s", qPrintable(link.errorString()));
    LineTest test;
    test.setLink(&link);
    test.setLineFormat(settings.lineFormat());
    test.setBytes(bytes);
    test.setSeconds(seconds);
    QEventLoop loop;
    QObject::connect(&test, &LineTest::finished, &loop, &QEventLoop::quit);

    Result r;
    // Declared after the ptys and so destroyed before them: its thread is gone by the time their
    // descriptors are released.
    Relay relay(a.masterFd(), b.masterFd(), relayRate);
    const double cpu0 = processCpu();
    const double t0 = now();
    test.start();
    loop.exec();
    r.wall = now() - t0;
    // Has to come before cpuSeconds, which still reads 0 while the thread runs.
    relay.stop();
    // The process clock adds up all threads. With 3.0 s for the process and 1.2 s for the relay,
    // 1.8 s remain for the test.
    r.cpu = processCpu() - cpu0 - relay.cpuSeconds();
    r.received = test.Received();
    r.bytesPerSecond = test.BytesPerSecond();
    r.passed = test.passed();
    return r;
}

} // namespace

int benchLineTest()
{
    const qint64 bytes = qint64(envNumber("BENCH_MIB", 64) * 1024 * 1024);
    const Result bulk = runTest(0, bytes, 0);
    print(QStringLiteral("linetest_pty_rate"), bulk.bytesPerSecond / (1024 * 1024),
          QStringLiteral("MiB/s"), 0, {}, {}, -1,
          {{QStringLiteral("bytes"), double(bulk.received)},
           {QStringLiteral("process_cpu_s"), bulk.cpu},
           {QStringLiteral("wall_s"), bulk.wall},
           {QStringLiteral("passed"), bulk.passed ? 1 : 0}});

    // 115200 baud, 8N1: 11520 B/s.
    const double seconds = envNumber("BENCH_PACED_SECONDS", 5);
    // Ten bits go over the line for each byte, start and stop bit included, so 115200 / 10 gives
    // 11520. This run is limited by time, not by bytes.
    const Result paced = runTest(11520, 0, seconds);
    print(QStringLiteral("linetest_paced_cpu"), paced.cpu / paced.wall * 100, QStringLiteral("%"),
          0, {}, {}, -1,
          {{QStringLiteral("bytes_per_second"), paced.bytesPerSecond},
           {QStringLiteral("wall_s"), paced.wall},
           {QStringLiteral("passed"), paced.passed ? 1 : 0}});
    return bulk.passed && paced.passed ? 0 : 1;
}
