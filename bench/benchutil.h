// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// Seconds on a monotonic clock.
double now();
// CPU time of the whole process, of the calling thread.
double processCpu();
double threadCpu();
// Resident set size in bytes.
qint64 residentBytes();
double envNumber(const char *name, double fallback);

// One figure as one JSON object on one line of standard output.
struct Figure
{
    QString name;
    double value = 0;
    QString unit;
    double reference = 0; // 0: none
    QString referenceName;
    QString goal;
    int met = -1; // -1: no goal
    std::vector<std::pair<QString, double>> extra;
};
void print(const Figure &f);
void print(const QString &name, double value, const QString &unit, double reference = 0,
           const QString &referenceName = {}, const QString &goal = {}, int met = -1,
           std::vector<std::pair<QString, double>> extra = {});

// 64-byte lines ending in CR LF, numbered.
QByteArray linePattern(qsizetype bytes);

// Writes the pattern to each master on a thread of its own: as fast as each drains
// (bytesPerSecond 0) or paced, in ticks of `tickMs`. Stops after `totalPerFd` bytes each
// (0: when told).
class Feeder
{
public:
    Feeder(std::vector<int> fds, double bytesPerSecond, quint64 totalPerFd, double tickMs = 1);
    ~Feeder();
    void start();
    void stop();
    // The feeder thread's own CPU time, known once stopped.
    double cpuSeconds() const { return m_cpu; }
    quint64 written() const { return m_written.load(); }

private:
    void run();
    void flood();
    void paced();

    std::vector<int> m_fds;
    double m_rate;
    quint64 m_total;
    double m_tickMs;
    QByteArray m_pattern;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_written{0};
    double m_cpu = 0;
    std::thread m_thread;
};

// A child process we started; ended by its pid.
struct Child
{
    int pid = -1;
    double cpu = 0; // user + system, once reaped
    // SIGTERM, then reaps it.
    void end();
};
Child spawn(const std::vector<QByteArray> &argv, const QByteArray &stdinPath, int stdoutFd = -1);
// Bytes the process has read so far (/proc/<pid>/io).
qint64 bytesRead(int pid);

} // namespace bench
