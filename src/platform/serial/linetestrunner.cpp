// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/linetestrunner.h"

#include "platform/serial/serialline.h"

#include <QFileInfo>

namespace {

// Runs a line test over QSerialPort: open() resolves both names to paths, sets the ports up and
// wires their signals to the link's own. When both paths lead to one device, m_in points at m_out
// and a single port carries both directions. Output enters m_out through send() and input leaves
// m_in as received(). A fatal port error is reported once and then closes both ports from the
// event loop.
bool sameDevice(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

LineFormat LineTestSettings::lineFormat() const
{
    LineFormat format;
    format.baudRate = baudRate;
    format.dataBits = int(dataBits);
    format.parity = parity != QSerialPort::NoParity;
    // The width feeds bitsPerCharacter(): 7 data bits with parity and two stop bits make 1 + 7 + 1
    // + 2 = 11 bits.
    format.stopBits = stopBits == QSerialPort::TwoStop          ? 2
                      : stopBits == QSerialPort::OneAndHalfStop ? 1.5
                                                                : 1;
    format.softwareFlow = flowControl == QSerialPort::SoftwareControl;
    return format;
}

SerialPortLineTestLink::SerialPortLineTestLink(QObject *parent)
    : LineTestLink(parent)
{}

SerialPortLineTestLink::~SerialPortLineTestLink()
{
    close();
}

bool SerialPortLineTestLink::open(const LineTestSettings &settings)
{
    close();
    m_failed = false;
    m_error.clear();
    m_fromPath = serialDevicePath(settings.from);
    m_toPath = serialDevicePath(settings.to);
    // QSerialPort opens a device exclusively, so a loopback must not open it a second time through
    // m_extraIn.
    m_in = sameDevice(m_fromPath, m_toPath) ? &m_out : &m_extraIn;
    if (!openPort(m_out, m_fromPath, settings) ||
        (m_in != &m_out && !openPort(m_extraIn, m_toPath, settings))) {
        // Releases the first port when only the second failed; m_error survives, as close() leaves
        // it alone.
        close();
        return false;
    }
    watch(m_out);
    if (m_in != &m_out)
        watch(m_extraIn);
    connect(m_in, &QSerialPort::readyRead, this, [this] { emit received(m_in->readAll()); });
    connect(&m_out, &QSerialPort::bytesWritten, this, &LineTestLink::outputDrained);
    return true;
}

bool SerialPortLineTestLink::openPort(QSerialPort &port, const QString &path,
                                      const LineTestSettings &settings)
{
    port.setPortName(path);
    const auto fail = [&](const QString &what) {
        // The text is taken here because close(), which open() calls next, clears the port's
        // error.
        m_error = what + QStringLiteral(" ") + path + QStringLiteral(": ") + port.errorString();
        return false;
    };
    if (!port.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("cannot open"));
    // Set after the open, so that a refused value is named as such.
    if (!port.setBaudRate(settings.baudRate))
        return fail(QStringLiteral("cannot set ") + QString::number(settings.baudRate) +
                    QStringLiteral(" baud on"));
    if (!port.setDataBits(settings.dataBits) || !port.setParity(settings.parity) ||
        !port.setStopBits(settings.stopBits) || !port.setFlowControl(settings.flowControl))
        return fail(QStringLiteral("cannot set the character format or flow control on"));
    // Bytes left from earlier use would otherwise be judged as part of the pattern. watch() is not
    // connected yet, so an error from this call ends nothing.
    port.clear(QSerialPort::AllDirections);
    port.clearError();
    return true;
}

void SerialPortLineTestLink::watch(QSerialPort &port)
{
    connect(
        &port, &QSerialPort::errorOccurred, this, [this, &port](QSerialPort::SerialPortError e) {
            // Refused modem calls (every one, on a pty) are no reason to stop.
            if (e != QSerialPort::ReadError && e != QSerialPort::WriteError &&
                e != QSerialPort::ResourceError) {
                // clearError() itself emits errorOccurred with NoError; without this check the
                // handler would call itself endlessly.
                if (e != QSerialPort::NoError)
                    port.clearError();
                return;
            }
            if (m_failed)
                return;
            // A device that went away keeps reporting: close once, report once.
            m_failed = true;
            const QString path = &port == &m_out ? m_fromPath : m_toPath;
            const QString reason = path + QStringLiteral(": ") + port.errorString();
            // Queued because this runs inside the port's own signal; closing waits until the
            // port's code has returned.
            QMetaObject::invokeMethod(this, &SerialPortLineTestLink::close, Qt::QueuedConnection);
            emit failed(reason);
        });
}

void SerialPortLineTestLink::close()
{
    for (QSerialPort *port : {&m_out, &m_extraIn}) {
        // Disconnecting first keeps the closing port from signalling this link, and keeps a later
        // open() from doubling the connections.
        port->disconnect(this);
        if (port->isOpen())
            port->close();
        port->clearError();
    }
}

qint64 SerialPortLineTestLink::send(const QByteArray &data)
{
    if (!m_out.isOpen())
        return -1;
    // This only fills QSerialPort's buffer; the event loop writes it out, and pendingOutput()
    // shows what remains.
    return m_out.write(data);
}

qint64 SerialPortLineTestLink::pendingOutput() const
{
    return m_out.bytesToWrite();
}

std::optional<LineErrorCounts> SerialPortLineTestLink::lineErrors() const
{
    if (!m_in->isOpen())
        return std::nullopt;
    return readLineErrors(qintptr(m_in->handle()));
}
