// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/lineerrors.h"

#include <QByteArrayView>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

// What the serial component needs of a device. The default runs on QSerialPort; tests plug in
// their own lines through the factory below.
class SerialLine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SerialLine() override;

    // Opens `path` exclusively for reading and writing.
    virtual bool open(const QString &path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Each returns false when the device refuses the value.
    virtual bool setBaudRate(qint32 rate) = 0;
    virtual bool setDataBits(QSerialPort::DataBits bits) = 0;
    virtual bool setParity(QSerialPort::Parity parity) = 0;
    virtual bool setStopBits(QSerialPort::StopBits bits) = 0;
    virtual bool setFlowControl(QSerialPort::FlowControl flow) = 0;
    virtual bool setRequestToSend(bool on) = 0;
    virtual bool setDataTerminalReady(bool on) = 0;
    virtual bool setBreakEnabled(bool on) = 0;
    // NoSignal when the inputs cannot be read.
    virtual QSerialPort::PinoutSignals pinoutSignals() = 0;
    // The driver's receive-error counters; empty where the device keeps none.
    virtual std::optional<LineErrorCounts> lineErrors() const { return std::nullopt; }

    virtual bool clear(QSerialPort::Directions directions) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    // Hands the device as much of `data` as it takes now, without waiting: the count it took,
    // 0 while it is full, -1 on an error.
    virtual qint64 writeNow(QByteArrayView data) = 0;
    // While on, writable() is emitted whenever the device can take more.
    virtual void setWriteWatch(bool on) = 0;
    // Blocks until the device can take more, at most `msecs`; false on time-out or an error.
    virtual bool waitForWritable(int msecs) = 0;
    // True when readyRead comes only from the event loop, never from inside a call made on
    // the line: its data events can then run at once rather than one loop cycle later.
    virtual bool readyReadFromEventLoopOnly() const { return false; }
    // Takes what the device holds now into what bytesAvailable() counts, without waiting,
    // where a line reads its device itself and its last read hinted at more: the bytes it
    // took, 0 for none, -1 on an error (reported as well).
    virtual qint64 readNow() { return 0; }

signals:
    void readyRead();
    void writable();
    // Only ReadError and ResourceError mean the device has gone away.
    void errorOccurred(QSerialPort::SerialPortError error);
};

// The default line. Errors of calls that a device does not support (modem lines on a pty)
// are cleared at once: QSerialPort would otherwise keep reporting them.
class QSerialPortLine final : public SerialLine
{
    Q_OBJECT

public:
    explicit QSerialPortLine(QObject *parent = nullptr);

    bool open(const QString &path) override;
    void close() override;
    bool isOpen() const override;
    bool setBaudRate(qint32 rate) override;
    bool setDataBits(QSerialPort::DataBits bits) override;
    bool setParity(QSerialPort::Parity parity) override;
    bool setStopBits(QSerialPort::StopBits bits) override;
    bool setFlowControl(QSerialPort::FlowControl flow) override;
    bool setRequestToSend(bool on) override;
    bool setDataTerminalReady(bool on) override;
    bool setBreakEnabled(bool on) override;
    QSerialPort::PinoutSignals pinoutSignals() override;
    std::optional<LineErrorCounts> lineErrors() const override;
    bool clear(QSerialPort::Directions directions) override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    qint64 writeNow(QByteArrayView data) override;
    void setWriteWatch(bool on) override;
    bool waitForWritable(int msecs) override;
    bool readyReadFromEventLoopOnly() const override;
    qint64 readNow() override;

private:
    bool done(bool ok);
    bool setXonXoffCharacters();
    void takeOverReading();
    qint64 readDevice(bool speculative);

    QSerialPort m_port{this};
    // Output bypasses QSerialPort's own buffer, which can neither tell what the device took
    // nor drop queued bytes without also flushing those the driver already holds.
    QSocketNotifier *m_writeWatch = nullptr;
    bool m_watching = false;
    // Where input is read here rather than by QSerialPort: what came in and is not yet taken.
    QSocketNotifier *m_readWatch = nullptr;
    QByteArray m_input;
    bool m_lastReadFull = false;
};

using SerialLineFactory = std::function<std::unique_ptr<SerialLine>(QObject *parent)>;

// Process-wide; set before the windows are created.
void setSerialLineFactory(SerialLineFactory factory);
void resetSerialLineFactory();
std::unique_ptr<SerialLine> createSerialLine(QObject *parent);
std::unique_ptr<SerialLine> createDefaultSerialLine(QObject *parent);

enum class DeviceNaming { Windows, Unix };

// The path opened for a device name: "COMn" is \\.\COMn on Windows and /dev/ttyS(n-1) elsewhere,
// so that COM1 is the first UART; other names are taken as QSerialPort takes them.
QString serialDevicePath(const QString &name, DeviceNaming naming);
QString serialDevicePath(const QString &name);

// Why `name` cannot be a device name, for the place it is entered; empty when it can. Control
// characters and blanks at either end are refused: the session could not keep such a name as
// it is, and the next start would open another device. Opening refuses them as well.
QString deviceNameError(const QString &name);

// `path` with every symbolic link resolved, so that all names of a device share one lock;
// unchanged where it does not exist.
QString realDevicePath(const QString &path);

// True for the pseudo-terminal multiplexer (/dev/ptmx under any name): opening it makes a new
// pty master, a line nobody is on.
bool isPtyMultiplexer(const QString &path);
