// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchutil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Supplies the benchmarks with clocks, memory and I/O counters read from the system, JSON output,
// and load from a writing thread or a spawned process. A Feeder runs once: start launches run,
// which picks paced or flood by the rate, and stop raises a flag and joins the thread. Both loops
// cut their writes from one prebuilt pattern, at an offset taken from the bytes already sent to
// that descriptor. spawn returns a Child, whose end must be called to reap the process and learn
// its CPU time.
extern char **environ;

namespace bench {

namespace {

double seconds(const timespec &t)
{
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

} // namespace

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return seconds(t);
}

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return seconds(t);
}

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return seconds(t);
}

// The second field of statm counts resident pages, so 1200 pages of 4096 bytes give 4915200. An
// unreadable file gives 0.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A variable that is unset or not a number gives the fallback, while an explicit 0 is kept.
double envNumber(const char *name, double fallback)
{
    bool ok = false;
    const double v = qEnvironmentVariable(name).toDouble(&ok);
    return ok ? v : fallback;
}

void print(const Figure &f)
{
    QJsonObject o;
    o[QStringLiteral("figure")] = f.name;
    o[QStringLiteral("value")] = f.value;
    o[QStringLiteral("unit")] = f.unit;
    // Leaving out a zero reference also keeps the ratio from dividing by zero.
    if (f.reference != 0) {
        o[QStringLiteral("reference")] = f.reference;
        o[QStringLiteral("reference_is")] = f.referenceName;
        o[QStringLiteral("ratio")] = f.value / f.reference;
    }
    // Written before goal and met, so an extra with one of those names is overwritten when they
    // are set.
    for (const auto &[key, value] : f.extra)
        o[key] = value;
    if (!f.goal.isEmpty())
        o[QStringLiteral("goal")] = f.goal;
    if (f.met >= 0)
        o[QStringLiteral("met")] = f.met == 1;
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output into a pipe is block buffered; the flush hands each figure on at once.
    std::fflush(stdout);
}

void print(const QString &name, double value, const QString &unit, double reference,
           const QString &referenceName, const QString &goal, int met,
           std::vector<std::pair<QString, double>> extra)
{
    Figure f;
    f.name = name;
    f.value = value;
    f.unit = unit;
    f.reference = reference;
    f.referenceName = referenceName;
    f.goal = goal;
    f.met = met;
    f.extra = std::move(extra);
    print(f);
}

// Each line is 8 digits, a space, 53 characters of text and CR LF, 64 bytes in all. The last line
// is cut to fit: 100 bytes give one whole line and 36 bytes of the next.
QByteArray linePattern(qsizetype bytes)
{
    static const char text[] = "The quick brown fox jumps over the lazy dog 0123456789";
    QByteArray out;
    out.reserve(bytes + 64);
    for (int n = 0; out.size() < bytes; ++n) {
        // One byte more than the line, for the terminating null that snprintf writes and append
        // leaves out.
        char line[65];
        std::snprintf(line, sizeof line, "%08d %.53s\r\n", n % 100000000, text);
        out.append(line, 64);
    }
    out.truncate(bytes);
    return out;
}

// The descriptors stay the caller's and are not closed here. The pattern of 1 MiB holds exactly
// 16384 lines, so wrapping round to its start never splits a line.
Feeder::Feeder(std::vector<int> fds, double bytesPerSecond, quint64 totalPerFd, double tickMs)
    : m_fds(std::move(fds))
    , m_rate(bytesPerSecond)
    , m_total(totalPerFd)
    , m_tickMs(tickMs)
    , m_pattern(linePattern(1 << 20))
{}

Feeder::~Feeder()
{
    stop();
}

void Feeder::start()
{
    m_thread = std::thread([this] { run(); });
}

// Works before start and when called twice, since only a joinable thread is joined. The flag is
// not reset.
void Feeder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void Feeder::run()
{
    if (m_rate > 0)
        paced();
    else
        flood();
    // A plain double is enough: it is the thread's last write, and the join in stop orders it
    // before a reader.
    m_cpu = threadCpu();
}

void Feeder::flood()
{
    std::vector<quint64> sent(m_fds.size(), 0);
    std::vector<pollfd> polls;
    constexpr qint64 kBlock = 64 * 1024;
    while (!m_stop) {
        polls.clear();
        // Descriptors that have reached their total drop out of the poll, and once none is left
        // the thread ends. A total of 0 keeps them all in.
        for (size_t i = 0; i < m_fds.size(); ++i) {
            if (m_total == 0 || sent[i] < m_total)
                polls.push_back({m_fds[i], POLLOUT, 0});
        }
        if (polls.empty())
            return;
        // The timeout lets the loop look at m_stop at least every 100 ms when nothing drains.
        if (::poll(polls.data(), polls.size(), 100) <= 0)
            continue;
        for (const pollfd &p : polls) {
            if (!(p.revents & POLLOUT))
                continue;
            // Positions in polls shift once a descriptor has dropped out, so the index is looked
            // up by descriptor.
            const size_t i = size_t(std::find(m_fds.begin(), m_fds.end(), p.fd) - m_fds.begin());
            const auto at = qint64(sent[i] % quint64(m_pattern.size()));
            // A write stops at the end of the pattern: at offset 1048000 only 576 bytes are left
            // of the 64 KiB block.
            qint64 n = std::min(kBlock, m_pattern.size() - at);
            if (m_total != 0)
                n = std::min<qint64>(n, qint64(m_total - sent[i]));
            const ssize_t w = ::write(p.fd, m_pattern.constData() + at, size_t(n));
            if (w > 0) {
                sent[i] += quint64(w);
                m_written += quint64(w);
            }
        }
    }
}

void Feeder::paced()
{
    std::vector<quint64> sent(m_fds.size(), 0);
    const double start = now();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const auto tickNs = long(m_tickMs * 1e6);
    while (!m_stop) {
        // The deadline advances from the previous deadline, not from the present time, so time
        // spent writing does not add up as drift.
        next.tv_nsec += tickNs;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        // What is due comes from the whole elapsed time, so a late tick catches up. At 11520 bytes
        // per second, 115 bytes are due after 10 ms.
        const auto due = quint64((now() - start) * m_rate);
        for (size_t i = 0; i < m_fds.size(); ++i) {
            while (sent[i] < due) {
                const auto at = qint64(sent[i] % quint64(m_pattern.size()));
                const qint64 n = std::min<qint64>(qint64(due - sent[i]), m_pattern.size() - at);
                const ssize_t w = ::write(m_fds[i], m_pattern.constData() + at, size_t(n));
                // Nothing taken: the debt stays in due minus sent and is tried again at the next
                // tick.
                if (w <= 0)
                    break;
                sent[i] += quint64(w);
                m_written += quint64(w);
            }
        }
    }
}

void Child::end()
{
    // Guards kill, for which 0 and -1 mean a whole group of processes, and makes a second call do
    // nothing.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    // Blocks until the child has exited, and reports the usage of this child rather than of all
    // children together.
    wait4(pid, &status, 0, &usage);
    cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    pid = -1;
}

// argv must hold at least the program name, which is looked up in PATH. An empty stdinPath leaves
// standard input inherited, and a negative stdoutFd sends the output to /dev/null. On failure pid
// stays -1, so end does nothing.
Child spawn(const std::vector<QByteArray> &argv, const QByteArray &stdinPath, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdinPath.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 0, stdinPath.constData(), O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const QByteArray &a : argv)
        args.push_back(const_cast<char *>(a.constData()));
    args.push_back(nullptr);
    Child child;
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        child.pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// rchar counts what read calls returned, terminals and pipes included, not only disk traffic. The
// result is -1 if the file cannot be opened or lacks the field.
qint64 bytesRead(int pid)
{
    QFile f(QStringLiteral("/proc/%1/io").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace bench
