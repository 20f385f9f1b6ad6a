// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedline.h"

#include <QThread>
#include <utility>

// Plays the serial device in memory, or wraps the default line to watch it. In ScriptedLine,
// receive() queues input that readAll() hands over, writeNow() collects output as far as `room`
// allows, and the refuse flags make opening, settings or modem lines fail on demand. WrappedLine
// passes its calls and signals through an inner line and records settings and errors on the way.
void ScriptedLine::receive(const QByteArray &data)
{
    m_input.append(data);
    emit readyRead();
}

void ScriptedLine::makeRoom(qint64 bytes)
{
    room += bytes;
    if (watching)
        emit writable();
}

// The line stays open here; closing it is left to whoever handles the signal. Several reports in a
// row test that a loss is handled once.
void ScriptedLine::loseDevice(int reports)
{
    for (int i = 0; i < reports; ++i)
        emit errorOccurred(QSerialPort::ResourceError);
}

bool ScriptedLine::open(const QString &path)
{
    // Noted before the refusal, so a test can see the path of a failed attempt too, while `opens`
    // counts successes only.
    openedPath = path;
    if (refuseOpen)
        return false;
    ++opens;
    m_open = true;
    return true;
}

void ScriptedLine::close()
{
    m_open = false;
    m_input.clear();
}

bool ScriptedLine::setBaudRate(qint32 rate)
{
    // A refused setting leaves `config` as it was; the other setters follow the same rule.
    if (refuseSettings)
        return false;
    config.baudRate = rate;
    return true;
}

bool ScriptedLine::setDataBits(QSerialPort::DataBits bits)
{
    if (refuseSettings)
        return false;
    config.dataBits = bits;
    return true;
}

bool ScriptedLine::setParity(QSerialPort::Parity parity)
{
    if (refuseSettings)
        return false;
    config.parity = parity;
    return true;
}

bool ScriptedLine::setStopBits(QSerialPort::StopBits bits)
{
    if (refuseSettings)
        return false;
    config.stopBits = bits;
    return true;
}

bool ScriptedLine::setFlowControl(QSerialPort::FlowControl flow)
{
    if (refuseSettings)
        return false;
    config.flowControl = flow;
    return true;
}

bool ScriptedLine::setRequestToSend(bool on)
{
    if (refuseModemLines)
        return false;
    rts = on;
    return true;
}

bool ScriptedLine::setDataTerminalReady(bool on)
{
    if (refuseModemLines)
        return false;
    dtr = on;
    return true;
}

bool ScriptedLine::setBreakEnabled(bool on)
{
    breaks.append(on);
    return m_open;
}

QSerialPort::PinoutSignals ScriptedLine::pinoutSignals()
{
    ++modemQueries;
    // Each query uses up one scripted state, even on a closed line, and falls back to `pins` when
    // the sequence has run out.
    QSerialPort::PinoutSignals now = pinSequence.isEmpty() ? pins : pinSequence.takeFirst();
    if (!m_open || refuseModemLines)
        return QSerialPort::NoSignal;
    // The two output lines mirror what was last set, whatever the scripted state says about them.
    now.setFlag(QSerialPort::RequestToSendSignal, rts);
    now.setFlag(QSerialPort::DataTerminalReadySignal, dtr);
    return now;
}

bool ScriptedLine::clear(QSerialPort::Directions directions)
{
    clears.append(directions);
    // Only unread input is dropped; `written` stays as the record of what was sent.
    if (directions & QSerialPort::Input)
        m_input.clear();
    return m_open;
}

QByteArray ScriptedLine::readAll()
{
    return std::exchange(m_input, {});
}

qint64 ScriptedLine::writeNow(QByteArrayView data)
{
    if (!m_open)
        return -1;
    // A negative room means no limit. With room for 10, a write of 25 bytes takes 10 and leaves 0;
    // the next one returns 0, as -1 is kept for a closed line.
    const qint64 n = room < 0 ? data.size() : qMin<qint64>(room, data.size());
    written.append(data.first(n));
    if (room >= 0)
        room -= n;
    return n;
}

bool ScriptedLine::waitForWritable(int msecs)
{
    if (room != 0)
        return m_open;
    // A full device blocks the caller for the whole wait.
    waitedMs += msecs;
    // Sleeping blocks this thread's event loop as well. The lower bound keeps a negative wait from
    // becoming a huge unsigned one.
    QThread::msleep(static_cast<unsigned long>(qMax(0, msecs)));
    return false;
}

WrappedLine::WrappedLine(QObject *parent)
    : SerialLine(parent)
    , m_inner(createDefaultSerialLine(this).release())
{
    connect(m_inner, &SerialLine::readyRead, this, &SerialLine::readyRead);
    connect(m_inner, &SerialLine::writable, this, &SerialLine::writable);
    connect(m_inner, &SerialLine::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Counted before it is passed on, so a connected slot already sees the new total.
        ++errors;
        emit errorOccurred(e);
    });
}

bool WrappedLine::setBaudRate(qint32 rate)
{
    // Records what was asked for even if the inner line refuses it, unlike ScriptedLine.
    config.baudRate = rate;
    return m_inner->setBaudRate(rate);
}

bool WrappedLine::setDataBits(QSerialPort::DataBits bits)
{
    config.dataBits = bits;
    return m_inner->setDataBits(bits);
}

bool WrappedLine::setParity(QSerialPort::Parity parity)
{
    config.parity = parity;
    return m_inner->setParity(parity);
}

bool WrappedLine::setStopBits(QSerialPort::StopBits bits)
{
    config.stopBits = bits;
    return m_inner->setStopBits(bits);
}

bool WrappedLine::setFlowControl(QSerialPort::FlowControl flow)
{
    config.flowControl = flow;
    return m_inner->setFlowControl(flow);
}

QSerialPort::PinoutSignals WrappedLine::pinoutSignals()
{
    if (!pins)
        return m_inner->pinoutSignals();
    // Substituted pins still need an open inner line; a closed one shows no signals.
    return m_inner->isOpen() ? *pins : QSerialPort::NoSignal;
}
