// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/serialline.h"

#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <termios.h>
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
    return done(m_port.open(QIODevice::ReadWrite));
}

void QSerialPortLine::close()
{
    if (!m_port.isOpen())
        return;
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

QSerialPort::PinoutSignals QSerialPortLine::pinoutSignals()
{
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        return QSerialPort::NoSignal;
    }
    return pins;
}

bool QSerialPortLine::clear(QSerialPort::Directions directions)
{
    return done(m_port.clear(directions));
}

qint64 QSerialPortLine::bytesAvailable() const
{
    return m_port.bytesAvailable();
}

QByteArray QSerialPortLine::readAll()
{
    return m_port.readAll();
}

qint64 QSerialPortLine::write(const QByteArray &data)
{
    return m_port.write(data);
}

qint64 QSerialPortLine::bytesToWrite() const
{
    return m_port.bytesToWrite();
}

bool QSerialPortLine::waitForBytesWritten(int msecs)
{
    const bool ok = m_port.waitForBytesWritten(msecs);
    if (!ok && m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
    return ok;
}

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

QString serialDevicePath(const QString &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winserial::devicePath(name.toStdWString()));
#else
    return serialDevicePath(name, DeviceNaming::Unix);
#endif
}
