// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/serialline.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include "platform/win/winserial.h"
#endif

SerialLine::~SerialLine() = default;

QSerialPortLine::QSerialPortLine(QObject *parent)
    : SerialLine(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLine::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::NoError)
            emit errorOccurred(error);
    });
#ifndef Q_OS_UNIX
    connect(&m_port, &QSerialPort::bytesWritten, this, [this] {
        if (m_watching && m_port.bytesToWrite() == 0)
            emit writable();
    });
#endif
}

bool QSerialPortLine::open(const QString &path)
{
    m_port.setPortName(path);
    // QSerialPort applies its stored settings while opening; values every device takes keep a
    // refused rate of an earlier session from failing the open.
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!done(m_port.open(QIODevice::ReadWrite)))
        return false;
    takeOverReading();
    return true;
}

void QSerialPortLine::close()
{
    if (!m_port.isOpen())
        return;
    delete m_writeWatch;
    m_writeWatch = nullptr;
    m_watching = false;
    delete m_readWatch;
    m_readWatch = nullptr;
    m_input.clear();
    m_port.close();
    m_port.clearError();
}

bool QSerialPortLine::isOpen() const
{
    return m_port.isOpen();
}

bool QSerialPortLine::setBaudRate(qint32 rate)
{
    return done(m_port.setBaudRate(rate));
}

bool QSerialPortLine::setDataBits(QSerialPort::DataBits bits)
{
    return done(m_port.setDataBits(bits));
}

bool QSerialPortLine::setParity(QSerialPort::Parity parity)
{
    return done(m_port.setParity(parity));
}

bool QSerialPortLine::setStopBits(QSerialPort::StopBits bits)
{
    return done(m_port.setStopBits(bits));
}

bool QSerialPortLine::setFlowControl(QSerialPort::FlowControl flow)
{
    if (!done(m_port.setFlowControl(flow)))
        return false;
    return flow != QSerialPort::SoftwareControl || setXonXoffCharacters();
}

bool QSerialPortLine::setRequestToSend(bool on)
{
    return done(m_port.setRequestToSend(on));
}

bool QSerialPortLine::setDataTerminalReady(bool on)
{
    return done(m_port.setDataTerminalReady(on));
}

bool QSerialPortLine::setBreakEnabled(bool on)
{
    return done(m_port.setBreakEnabled(on));
}

QSerialPort::PinoutSignals QSerialPortLine::pinoutSignals()
{
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        return QSerialPort::NoSignal;
    }
    return pins;
}

std::optional<LineErrorCounts> QSerialPortLine::lineErrors() const
{
    if (!m_port.isOpen())
        return std::nullopt;
    return readLineErrors(qintptr(m_port.handle()));
}

bool QSerialPortLine::clear(QSerialPort::Directions directions)
{
    if (directions & QSerialPort::Input)
        m_input.clear();
    return done(m_port.clear(directions));
}

qint64 QSerialPortLine::bytesAvailable() const
{
    return m_readWatch ? m_input.size() : m_port.bytesAvailable();
}

QByteArray QSerialPortLine::readAll()
{
    return m_readWatch ? std::exchange(m_input, {}) : m_port.readAll();
}

#ifdef Q_OS_UNIX
qint64 QSerialPortLine::writeNow(QByteArrayView data)
{
    if (!m_port.isOpen())
        return -1;
    if (data.isEmpty())
        return 0;
    const int fd = static_cast<int>(m_port.handle());
    for (;;) {
        const ssize_t n = ::write(fd, data.data(), size_t(data.size()));
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

void QSerialPortLine::setWriteWatch(bool on)
{
    m_watching = on;
    if (!m_writeWatch && on && m_port.isOpen()) {
        m_writeWatch = new QSocketNotifier(m_port.handle(), QSocketNotifier::Write, this);
        connect(m_writeWatch, &QSocketNotifier::activated, this, &SerialLine::writable);
    }
    if (m_writeWatch)
        m_writeWatch->setEnabled(on);
}

// Output goes past QSerialPort and nothing here waits on it, so only its read notifier
// raises readyRead.
bool QSerialPortLine::readyReadFromEventLoopOnly() const
{
    return true;
}

// QSerialPort reads through a notifier of its own, one read per cycle of the event loop.
// Reading here lets a data event take what came in meanwhile at once (readNow). Where that
// notifier is not to be found as expected, QSerialPort keeps reading.
void QSerialPortLine::takeOverReading()
{
    const int fd = static_cast<int>(m_port.handle());
    QSocketNotifier *theirs = nullptr;
    for (QSocketNotifier *n : m_port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly)) {
        if (n->type() != QSocketNotifier::Read || n->socket() != fd)
            continue;
        if (theirs)
            return;
        theirs = n;
    }
    if (!theirs)
        return;
    // It stays off: nothing here calls QSerialPort's reads, which would switch it on again.
    theirs->setEnabled(false);
    m_readWatch = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readWatch, &QSocketNotifier::activated, this, [this] {
        if (readDevice(false) > 0)
            emit readyRead();
    });
}

// One read of what the driver holds, as much as QSerialPort would take at once. A raw line
// reads 0 bytes both when it is empty and when it has hung up: only a read the notifier
// asked for, with the line reported ready, takes 0 for the end.
qint64 QSerialPortLine::readDevice(bool speculative)
{
    char buffer[32 * 1024];
    ssize_t n = 0;
    do {
        n = ::read(static_cast<int>(m_port.handle()), buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        m_input.append(buffer, qsizetype(n));
        // A full driver buffer (4 KiB less one on Linux) likely left more behind.
        m_lastReadFull = n >= 4095;
        return n;
    }
    if ((n == 0 && speculative) || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
        m_lastReadFull = false;
        return 0;
    }
    // The end of the file or an error: the device has gone, as QSerialPort would report it.
    const int error = n < 0 ? errno : EIO;
    m_readWatch->setEnabled(false);
    emit errorOccurred(error == EIO || error == ENXIO || error == ENODEV || error == EBADF
                           ? QSerialPort::ResourceError
                           : QSerialPort::ReadError);
    return -1;
}

qint64 QSerialPortLine::readNow()
{
    if (!m_readWatch || !m_readWatch->isEnabled() || !m_lastReadFull)
        return 0;
    return readDevice(true);
}

bool QSerialPortLine::waitForWritable(int msecs)
{
    if (!m_port.isOpen())
        return false;
    pollfd fd{static_cast<int>(m_port.handle()), POLLOUT, 0};
    int n = 0;
    do {
        n = ::poll(&fd, 1, msecs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (fd.revents & POLLOUT) && !(fd.revents & (POLLERR | POLLHUP | POLLNVAL));
}
#else
// QSerialPort's buffer stands in for the driver's: the device takes the next piece once the
// last one is out.
qint64 QSerialPortLine::writeNow(QByteArrayView data)
{
    if (!m_port.isOpen())
        return -1;
    if (data.isEmpty() || m_port.bytesToWrite() > 0)
        return 0;
    return m_port.write(data.data(), data.size());
}

void QSerialPortLine::setWriteWatch(bool on)
{
    m_watching = on;
}

bool QSerialPortLine::waitForWritable(int msecs)
{
    if (m_port.bytesToWrite() == 0)
        return m_port.isOpen();
    const bool ok = m_port.waitForBytesWritten(msecs);
    if (!ok && m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
    return ok && m_port.bytesToWrite() == 0;
}

// Waiting for written bytes raises readyRead from inside the wait.
bool QSerialPortLine::readyReadFromEventLoopOnly() const
{
    return false;
}

void QSerialPortLine::takeOverReading() {}

qint64 QSerialPortLine::readNow()
{
    return 0;
}
#endif

// QSerialPort keeps a failed call's error until it is cleared.
bool QSerialPortLine::done(bool ok)
{
    if (!ok)
        m_port.clearError();
    return ok;
}

// Software flow uses the device's start and stop characters, which an earlier program may
// have changed; the line wants DC1 and DC3.
bool QSerialPortLine::setXonXoffCharacters()
{
#ifdef Q_OS_UNIX
    termios tio{};
    const int fd = static_cast<int>(m_port.handle());
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    if (tio.c_cc[VSTART] == 17 && tio.c_cc[VSTOP] == 19)
        return true;
    tio.c_cc[VSTART] = 17;
    tio.c_cc[VSTOP] = 19;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
#else
    return true;
#endif
}

namespace {

SerialLineFactory &factorySlot()
{
    static SerialLineFactory factory;
    return factory;
}

std::optional<uint> comNumber(const QString &name)
{
    if (name.size() <= 3 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = QStringView(name).mid(3);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const uint n = digits.toUInt(&ok);
    if (!ok || n == 0)
        return std::nullopt;
    return n;
}

} // namespace

void setSerialLineFactory(SerialLineFactory factory)
{
    factorySlot() = std::move(factory);
}

void resetSerialLineFactory()
{
    factorySlot() = nullptr;
}

std::unique_ptr<SerialLine> createSerialLine(QObject *parent)
{
    if (const SerialLineFactory &factory = factorySlot())
        return factory(parent);
    return createDefaultSerialLine(parent);
}

std::unique_ptr<SerialLine> createDefaultSerialLine(QObject *parent)
{
    return std::make_unique<QSerialPortLine>(parent);
}

QString serialDevicePath(const QString &name, DeviceNaming naming)
{
    const std::optional<uint> n = comNumber(name);
    if (naming == DeviceNaming::Windows)
        return n ? QStringLiteral("\\\\.\\COM") + QString::number(*n) : name;
    if (n)
        return QStringLiteral("/dev/ttyS") + QString::number(*n - 1);
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
        name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
}

QString deviceNameError(const QString &name)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (std::any_of(name.begin(), name.end(), control))
        return QStringLiteral("A device name cannot hold control characters, such as a line "
                              "break or a tab.");
    if (name.startsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("A device name cannot begin or end with a blank.");
    return {};
}

QString realDevicePath(const QString &path)
{
#ifdef Q_OS_UNIX
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
#else
    return path;
#endif
}

bool isPtyMultiplexer(const QString &path)
{
#ifdef Q_OS_UNIX
    constexpr unsigned kTtyAuxMajor = 5;
    constexpr unsigned kPtmxMinor = 2;
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode) &&
           major(st.st_rdev) == kTtyAuxMajor && minor(st.st_rdev) == kPtmxMinor;
#else
    Q_UNUSED(path)
    return false;
#endif
}

QString serialDevicePath(const QString &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winserial::devicePath(name.toStdWString()));
#else
    return serialDevicePath(name, DeviceNaming::Unix);
#endif
}
