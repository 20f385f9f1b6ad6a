// SPDX-License-Identifier: GPL-3.0-or-later
// "Send file…" through a pty drained by a thread of ours: throughput, and the longest time the
// window's event loop went without a turn while the file went out.
#include "benches.h"
#include "benchutil.h"

#include "app/forms.h"
#include "app/umain.h"
#include "common/ptypair.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecswitch.h"
#include "session/inipropstorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <poll.h>
#include <unistd.h>

using namespace bench;

namespace {

// Reads and drops what the component sends, as a fast device would.
class Drain
{
public:
    explicit Drain(int fd)
        : m_fd(fd)
    {}
    // The thread must be joined before the members it uses go away; the poll timeout in run keeps
    // the wait short.
    ~Drain()
    {
        m_stop = true;
        m_thread.join();
    }
    quint64 bytes() const { return m_bytes.load(); }

private:
    void run()
    {
        std::vector<char> buffer(1 << 16);
        pollfd p{m_fd, POLLIN, 0};
        while (!m_stop) {
            // Without a timeout a silent pty would keep the thread from seeing m_stop.
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
                if (n > 0)
                    m_bytes += quint64(n);
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_bytes{0};
    // Declared last, because the thread starts during construction and uses the members above.
    std::thread m_thread{[this] { run(); }};
};

} // namespace

// Sends one file at two nominal baud rates through the same pty. The kernel does not slow a pty
// down to its baud rate, so the figures show what the program itself costs.
int benchFileSend()
{
    QTemporaryDir dir;
    TIniPropStorage::setSessionFileOverride(dir.filePath(QStringLiteral("session.ini")));
    const qint64 size = qint64(envNumber("BENCH_FILE_MIB", 32) * 1024 * 1024);
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    {
        // The inner block closes the file before it is sent. resize gives it its length without
        // writing the data out.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            qFatal("cannot write %s", qPrintable(path));
    }
    PtyPair pty;
    if (!pty.isValid())
        qFatal("cannot make a pty");
    createForms();
    // The first show and paint are not part of the send.
    const double shown = now();
    while (now() - shown < 0.5)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const Connection &a = FmMain->connection(ConnectionId::A);
    // Never the laid-out COM1 (the console here): only a pty of ours.
    a.Serial->setDevice(pty.slavePath());
    // Unchecked is the on position, as the test of Active below shows; the end of the function
    // checks it again.
    a.Switch->setChecked(false);
    if (!a.Serial->Active())
        qFatal("cannot switch on %s", qPrintable(pty.slavePath()));
    QObject *bar = FmMain->findChild<QObject *>(QStringLiteral("SendLine_A"));

    for (const auto &[rate, name] :
         {std::pair{LazSerial::br921600, "921600"}, std::pair{LazSerial::br115200, "115200"}}) {
        a.Serial->setBaudRate(rate);
        // A new Drain for each rate starts its count at 0, and its thread is joined before the
        // next one reads the same descriptor.
        Drain drain(pty.masterFd());
        QElapsedTimer sinceTurn;
        qint64 longestGap = 0;
        QTimer turns;
        // restart returns the milliseconds since the previous turn, so the maximum is the longest
        // time the loop was held up.
        QObject::connect(&turns, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTurn.restart()); });
        const double t0 = now();
        sinceTurn.start();
        turns.start(0);
        QMetaObject::invokeMethod(bar, "sendFile", Q_ARG(QString, path));
        while (bar->property("SendingFile").toBool())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Bytes may still be on their way when SendingFile turns false. The wait ends 300 s after
        // the start at the latest, so lost bytes cannot hang the run.
        while (drain.bytes() < quint64(size) && now() - t0 < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const double seconds = now() - t0;
        turns.stop();
        const QString prefix = QStringLiteral("filesend.nominal_") + QLatin1String(name);
        // Counts the bytes that arrived, in units of 10^6: 33554432 bytes in 4 s are 8.39 MB/s.
        print(prefix + QStringLiteral(".throughput"), double(drain.bytes()) / seconds / 1e6,
              QStringLiteral("MB/s"));
        print(prefix + QStringLiteral(".longest_event_loop_gap"), double(longestGap),
              QStringLiteral("ms"), 0, {}, QStringLiteral("< 100 ms"), longestGap < 100 ? 1 : 0);
    }
    a.Switch->setChecked(true);
    FmMain->close();
    QApplication::processEvents();
    return 0;
}
