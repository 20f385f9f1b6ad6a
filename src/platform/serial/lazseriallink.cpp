// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/lazseriallink.h"

#include "platform/serial/lazserial.h"

// Lets a line test run over live serial components. Settings are turned into the character frame
// the test works with, and component signals into the link's three: data read at the receiver,
// output taken at the sender, and the loss or closing of either end. Sending goes the other way,
// straight into the sender's WriteBytes, and is refused once the link has failed.
LineFormat lineFormatOf(const TLazSerial &serial)
{
    // Indexed by the enum value, so the order here must follow that of TStopBits.
    constexpr double stopBits[] = {1, 1.5, 2};
    LineFormat format;
    format.baudRate = serial.baudRateValue();
    // The enum counts down from eight: value 0 gives 8 bits, value 1 gives 7.
    format.dataBits = 8 - int(serial.DataBits());
    format.parity = serial.Parity() != LazSerial::pNone;
    format.stopBits = stopBits[serial.StopBits()];
    format.softwareFlow = serial.FlowControl() == LazSerial::fcXonXoff;
    return format;
}

LazSerialLineTestLink::LazSerialLineTestLink(TLazSerial *from, TLazSerial *to, QObject *parent)
    : LineTestLink(parent)
    , m_from(from)
    , m_to(to)
{
    watch(from);
    if (to != from)
        watch(to);
    connect(to, &TLazSerial::DataRead, this,
            [this](QObject *, const QByteArray &data) { emit received(data); });
    connect(from, &TLazSerial::OnStatus, this,
            [this](QObject *, LazSerial::THookSerialReason reason, const QString &) {
                // The report of a write of our own is no news: the engine is still sending.
                if (reason == LazSerial::HR_WriteCount && !m_inSend)
                    emit outputDrained();
            });
}

void LazSerialLineTestLink::watch(TLazSerial *serial)
{
    connect(serial, &TLazSerial::DeviceLost, this,
            [this, serial] { fail(serial->Device() + QStringLiteral(" went away")); });
    connect(serial, &TLazSerial::OnStatus, this,
            [this, serial](QObject *, LazSerial::THookSerialReason reason, const QString &) {
                if (reason == LazSerial::HR_SerialClose)
                    fail(serial->Device() + QStringLiteral(" was closed"));
            });
}

void LazSerialLineTestLink::fail(const QString &reason)
{
    if (m_failed)
        return;
    // Set before the signal, so a handler that closes the port, and so causes another report, does
    // not make the link fail twice.
    m_failed = true;
    emit failed(reason);
}

qint64 LazSerialLineTestLink::send(const QByteArray &data)
{
    // WriteBytes takes everything and queues what the device cannot take yet.
    if (m_failed || !m_from || !m_from->Active())
        return -1;
    // WriteBytes can report its count before it returns. Passed on as outputDrained, that would
    // start another send before the caller has advanced its position.
    m_inSend = true;
    const qint64 taken = m_from->WriteBytes(data);
    m_inSend = false;
    return taken;
}

qint64 LazSerialLineTestLink::pendingOutput() const
{
    return m_from ? m_from->queuedOutput() : 0;
}

std::optional<LineErrorCounts> LazSerialLineTestLink::lineErrors() const
{
    return m_to ? m_to->lineErrorCounts() : std::nullopt;
}
