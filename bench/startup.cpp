// SPDX-License-Identifier: GPL-3.0-or-later
// Time from exec to the first painted main window, against a bare Qt window.
#include "benches.h"
#include "benchutil.h"

#include "app/forms.h"
#include "app/umain.h"
#include "session/sessionfile.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace bench;

namespace {

// Notes the first paint of `window`, then reports once that frame is done.
class FirstPaint : public QObject
{
public:
    // Has to be made before the event loop runs, because a paint that comes before the filter is
    // installed goes unnoticed. `exec` is the start time by the clock of now().
    FirstPaint(QWidget *window, double exec)
        : m_window(window)
        , m_exec(exec)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // A zero timer fires only after control is back in the event loop, so the time
            // includes the painting of this frame and not just its beginning.
            QTimer::singleShot(0, this, [this] {
                std::printf("%.6f\n", now() - m_exec);
                // Into a pipe standard output is fully buffered; the flush sends the time off
                // before closing the window begins.
                std::fflush(stdout);
                m_window->close();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    double m_exec;
    bool m_seen = false;
};

// The middle of the sorted values, which a single slow run hardly moves: index 5 of 11. For an
// even count it is the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs this program as `mode` `runs` times; the seconds each reported.
std::vector<double> timeChildren(const char *self, const char *mode, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        // Without a pipe the loop ends, and the times gathered so far are returned.
        if (pipe(fds) != 0)
            break;
        // The start time travels as an argument and the child subtracts it from its own now(), so
        // that clock must read the same in both processes.
        const QByteArray exec = QByteArray::number(now(), 'f', 9);
        // The child writes into the pipe. The parent closes its own copy of the write end right
        // after, or the read loop below would never see the end of the data.
        Child child = spawn({self, mode, exec}, {}, fds[1]);
        ::close(fds[1]);
        QByteArray out;
        char buf[256];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, n);
        ::close(fds[0]);
        child.end();
        bool ok = false;
        const double t = out.trimmed().toDouble(&ok);
        // A child that printed no number is left out instead of counting as 0 s.
        if (ok)
            times.push_back(t);
    }
    return times;
}

} // namespace

int startupChild(int argc, char **argv, bool bare)
{
    // Read before the QApplication is built, as that may change argc and argv. Started by hand
    // without the argument, the child counts from here.
    const double exec = argc > 2 ? QByteArray(argv[2]).toDouble() : now();
    QApplication app(argc, argv);
    QWidget *window = nullptr;
    // Declared after the QApplication and so destroyed before it, as widgets must be.
    std::unique_ptr<QWidget> plain;
    if (bare) {
        plain = std::make_unique<QWidget>();
        plain->resize(655, 535);
        plain->show();
        window = plain.get();
    } else {
        createForms();
        window = FmMain;
    }
    FirstPaint probe(window, exec);
    return app.exec();
}

int benchStartup(const char *self)
{
    const int runs = int(envNumber("BENCH_STARTUP_RUNS", 11));
    // One unmeasured run of each warms the file cache and writes the session file.
    timeChildren(self, "startup-child-bare", 1);
    timeChildren(self, "startup-child", 1);
    const double bare = median(timeChildren(self, "startup-child-bare", runs));
    const double app = median(timeChildren(self, "startup-child", runs));
    print(QStringLiteral("startup.to_shown_window"), app * 1000, QStringLiteral("ms"), bare * 1000,
          QStringLiteral("bare Qt window"), QStringLiteral("<= 60 ms"), int(app * 1000 <= 60),
          {{QStringLiteral("runs"), double(runs)}});

    // The same with a session file grown large by keys of other tools; put back afterwards.
    const double mib = envNumber("BENCH_STARTUP_SESSION_MIB", 30);
    QFile session(sessionFileBeside(QString::fromLocal8Bit(self)));
    // ReadWrite creates the file if it does not exist yet; `saved` is then empty.
    if (!session.open(QIODevice::ReadWrite))
        return 1;
    const QByteArray saved = session.readAll();
    QByteArray big = saved + "\r\n[Other.Tool]\r\n";
    const QByteArray value(90, 'v');
    // An entry is about 100 bytes, so 30 MiB takes some 300 000 keys, each with a different
    // number.
    for (int i = 0; big.size() < qsizetype(mib * 1024 * 1024); ++i)
        big += "Key" + QByteArray::number(i) + '=' + value + "\r\n";
    session.resize(0);
    session.write(big);
    // Closed before the children start, so that nothing is left in this process's buffer when they
    // read the file.
    session.close();
    const double large = median(timeChildren(self, "startup-child", runs));
    // The saved text is far shorter than the large one, so the file must be truncated or the added
    // keys would remain behind it.
    if (session.open(QIODevice::WriteOnly | QIODevice::Truncate))
        session.write(saved);
    print(QStringLiteral("startup.to_shown_window_large_session"), large * 1000,
          QStringLiteral("ms"), app * 1000, QStringLiteral("small session"), {}, -1,
          {{QStringLiteral("runs"), double(runs)}, {QStringLiteral("session_MiB"), mib}});
    return 0;
}
