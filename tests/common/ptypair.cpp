// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptypair.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Opens a pseudo-terminal pair, puts both ends in raw mode and moves bytes through the master as
// the device would. The descriptors are non-blocking: write() and read() try the call first, go to
// waitFor() when nothing could be moved, and share one deadline over the whole transfer. A
// descriptor of -1 means closed, which the methods check before using it. fail() turns errno into
// the error text, so it has to run before any clean-up that could change errno.
std::optional<unsigned> ptyOutputSpeed(int fd); // ptypair_termios2.cpp

namespace {

// Raw mode turns off echo, line editing and the translation of line ends, so that binary data
// passes as it is.
bool makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

int remaining(const QDeadlineTimer &deadline)
{
    // poll() takes a negative timeout as waiting without end, so the value is kept at 0 or above.
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

PtyPair::PtyPair()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        fail("posix_openpt");
        return;
    }
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        fail("grantpt/unlockpt/ptsname_r");
        closeMaster();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0 || !makeRaw(m_master) || !makeRaw(m_slave)) {
        fail("slave set-up");
        // Closing the master makes isValid() false; a slave that did open is left to the
        // destructor.
        closeMaster();
    }
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyPair::write(const QByteArray &data, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < data.size()) {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return fail("write");
        // The pty is full or the call was interrupted. Running out of time returns false without
        // setting an error text.
        if (!waitFor(POLLOUT, remaining(deadline)))
            return false;
    }
    return true;
}

QByteArray PtyPair::read(qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray data;
    char buffer[4096];
    while (data.size() < count && m_master >= 0) {
        // Asks for no more than is missing, so later bytes stay in the pty for the next call. With
        // a count of 5000 the first read takes at most 4096, and after a full one the next takes
        // at most 904.
        const size_t wanted =
            size_t(qMin<qsizetype>(qsizetype(sizeof buffer), count - data.size()));
        const ssize_t n = ::read(m_master, buffer, wanted);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (!waitFor(POLLIN, remaining(deadline)))
            break;
    }
    return data;
}

QByteArray PtyPair::readAll(int timeoutMs)
{
    QByteArray data;
    if (m_master < 0 || !waitFor(POLLIN, timeoutMs))
        return data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // With a non-blocking master an empty queue ends the loop as an error result, not by
        // blocking.
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The reset lets a test hang up early and the destructor call this again without closing a
    // descriptor twice.
    m_master = -1;
}

bool PtyPair::waitForInput(qsizetype count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int waiting = 0;
        // Asking the slave for its queue length takes nothing out, so the component still gets
        // every byte.
        if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &waiting) != 0)
            return false;
        if (waiting >= count)
            return true;
        // Tested after the count, so even a timeout of 0 gets one look at the queue.
        if (deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, 1);
    }
}

std::optional<termios> PtyPair::slaveTermios() const
{
    termios tio{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return std::nullopt;
    return tio;
}

bool PtyPair::setSlaveTermios(const termios &tio)
{
    return m_slave >= 0 && ::tcsetattr(m_slave, TCSANOW, &tio) == 0;
}

std::optional<quint32> PtyPair::slaveBaudRate() const
{
    if (m_slave < 0)
        return std::nullopt;
    const std::optional<unsigned> speed = ptyOutputSpeed(m_slave);
    if (!speed)
        return std::nullopt;
    return quint32(*speed);
}

bool PtyPair::fail(const char *what)
{
    m_error = QString::fromLatin1(what) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool PtyPair::waitFor(short events, int timeoutMs) const
{
    pollfd fd{m_master, events, 0};
    int n = 0;
    do {
        n = ::poll(&fd, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // poll() also reports a hang-up or error nobody asked for; that alone does not count as ready.
    return n > 0 && (fd.revents & events);
}
