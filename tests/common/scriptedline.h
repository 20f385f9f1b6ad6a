// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/serialline.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Line settings as QSerialPort enum values; -1 where none was given yet.
struct LineConfig
{
    qint32 baudRate = -1;
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;
    int flowControl = -1;
};

// A line without a device: the test scripts modem inputs, refusals and stalled output, feeds
// received bytes and reads back what the component did.
class ScriptedLine final : public SerialLine
{
    Q_OBJECT

public:
    using SerialLine::SerialLine;

    // Script.
    bool refuseOpen = false;
    bool refuseSettings = false;
    bool refuseModemLines = false; // as a pty: outputs cannot be set, inputs not read
    qint64 room = -1;              // bytes the device takes before it is full; -1 for no end
    QSerialPort::PinoutSignals pins = QSerialPort::NoSignal;
    QList<QSerialPort::PinoutSignals> pinSequence; // one per query, taken before `pins`
    std::optional<LineErrorCounts> errors;         // the driver's counters; none as on a pty

    // Record.
    QString openedPath;
    int opens = 0;
    LineConfig config; // what the line took
    bool rts = false;
    bool dtr = false;
    QList<bool> breaks; // each change of the break state
    int modemQueries = 0;
    QList<QSerialPort::Directions> clears;
    QByteArray written; // went out
    bool watching = false;
    qint64 waitedMs = 0; // summed time asked of waitForWritable

    // Bytes arrive from the device.
    void receive(const QByteArray &data);
    // The device drains `bytes` more and says so, while watched.
    void makeRoom(qint64 bytes);
    // The device goes away, reporting its read error as QSerialPort does, repeatedly.
    void loseDevice(int reports = 3);

    bool open(const QString &path) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool setBaudRate(qint32 rate) override;
    bool setDataBits(QSerialPort::DataBits bits) override;
    bool setParity(QSerialPort::Parity parity) override;
    bool setStopBits(QSerialPort::StopBits bits) override;
    bool setFlowControl(QSerialPort::FlowControl flow) override;
    bool setRequestToSend(bool on) override;
    bool setDataTerminalReady(bool on) override;
    bool setBreakEnabled(bool on) override;
    QSerialPort::PinoutSignals pinoutSignals() override;
    std::optional<LineErrorCounts> lineErrors() const override
    {
        return m_open ? errors : std::nullopt;
    }
    bool clear(QSerialPort::Directions directions) override;
    qint64 bytesAvailable() const override { return m_input.size(); }
    QByteArray readAll() override;
    qint64 writeNow(QByteArrayView data) override;
    void setWriteWatch(bool on) override { watching = on; }
    bool waitForWritable(int msecs) override;

private:
    bool m_open = false;
    QByteArray m_input;
};

// The real line with the modem inputs replaced, and a record of the settings handed to it (a pty
// refuses some data bits and parities: its driver forces 8 bits without parity).
class WrappedLine final : public SerialLine
{
    Q_OBJECT

public:
    explicit WrappedLine(QObject *parent = nullptr);

    std::optional<QSerialPort::PinoutSignals> pins; // unset: the device's own
    LineConfig config;                              // what the line was given
    int errors = 0; // every error of the real line, also once the component stopped listening

    bool open(const QString &path) override { return m_inner->open(path); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool setBaudRate(qint32 rate) override;
    bool setDataBits(QSerialPort::DataBits bits) override;
    bool setParity(QSerialPort::Parity parity) override;
    bool setStopBits(QSerialPort::StopBits bits) override;
    bool setFlowControl(QSerialPort::FlowControl flow) override;
    bool setRequestToSend(bool on) override { return m_inner->setRequestToSend(on); }
    bool setDataTerminalReady(bool on) override { return m_inner->setDataTerminalReady(on); }
    bool setBreakEnabled(bool on) override { return m_inner->setBreakEnabled(on); }
    QSerialPort::PinoutSignals pinoutSignals() override;
    bool clear(QSerialPort::Directions directions) override { return m_inner->clear(directions); }
    qint64 bytesAvailable() const override { return m_inner->bytesAvailable(); }
    QByteArray readAll() override { return m_inner->readAll(); }
    qint64 writeNow(QByteArrayView data) override { return m_inner->writeNow(data); }
    void setWriteWatch(bool on) override { m_inner->setWriteWatch(on); }
    bool waitForWritable(int msecs) override { return m_inner->waitForWritable(msecs); }

private:
    SerialLine *m_inner = nullptr;
};

// Installs a factory of `Line`s for its lifetime and keeps track of the lines it made.
template<typename Line> class LineFactoryGuard final
{
public:
    LineFactoryGuard()
    {
        setSerialLineFactory([this](QObject *parent) {
            auto line = std::make_unique<Line>(parent);
            if (setup)
                setup(*line);
            m_lines.append(line.get());
            return line;
        });
    }
    ~LineFactoryGuard() { resetSerialLineFactory(); }
    LineFactoryGuard(const LineFactoryGuard &) = delete;
    LineFactoryGuard &operator=(const LineFactoryGuard &) = delete;

    // Runs on each new line, before the component uses it.
    std::function<void(Line &)> setup;

    qsizetype count() const { return m_lines.size(); }
    Line *line(qsizetype i = 0) const
    {
        return i < m_lines.size() ? m_lines.at(i).data() : nullptr;
    }

private:
    QList<QPointer<Line>> m_lines;
};
