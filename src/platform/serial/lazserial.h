// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/lineerrors.h"
#include "platform/serial/serialtypes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <optional>
#include <stdexcept>

class QTimer;
class SerialLine;

// The write limit of a device object unless it is set otherwise.
inline constexpr int kDefaultDeadlockTimeoutMs = 30000;

// Where a serial component stands between switch-on and switch-off.
enum class PortState {
    Closed,
    Opening, // open() runs: a report handler may not nest a switch
    Open,
    Lost,    // the device went away; Active until the owner switches off
    Closing, // close() runs: no longer Active
};

// Raised by the serial component when a device cannot be opened or read.
class ESerialError : public std::runtime_error
{
public:
    explicit ESerialError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The device object of a serial component: the open line and its control-line tests.
// It issues the status reports; its TLazSerial passes them on through its own OnStatus.
class TBlockSerial : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool TestCTS READ TestCTS WRITE setTestCTS)
    Q_PROPERTY(bool TestDSR READ TestDSR WRITE setTestDSR)
    Q_PROPERTY(int DeadlockTimeout READ DeadlockTimeout WRITE setDeadlockTimeout)

public:
    explicit TBlockSerial(QObject *parent = nullptr);
    ~TBlockSerial() override;

    bool TestCTS() const { return m_testCTS; }
    void setTestCTS(bool on) { m_testCTS = on; }
    bool TestDSR() const { return m_testDSR; }
    void setTestDSR(bool on) { m_testDSR = on; }
    int DeadlockTimeout() const { return m_deadlockTimeout; }
    void setDeadlockTimeout(int ms) { m_deadlockTimeout = ms; }

    // 16 CTS, 32 DSR, 64 RI, 128 carrier; 0 when closed or unreadable.
    int QueryModemStatus() const;
    bool CarrierDetected() const;
    bool PortOpened() const;

signals:
    void OnStatus(QObject *sender, LazSerial::THookSerialReason reason, const QString &value);

private:
    friend class TLazSerial;

    SerialLine *line();
    int modemStatus() const;
    // False while TestCTS or TestDSR asks for an input that is inactive.
    bool controlLinesPass() const;
    void report(LazSerial::THookSerialReason reason, const QString &value);

    SerialLine *m_line = nullptr;
    PortState m_state = PortState::Closed; // set by its TLazSerial
    bool m_testCTS = false;
    bool m_testDSR = false;
    int m_deadlockTimeout = kDefaultDeadlockTimeoutMs;
};

// The serial port component. Everything runs on the thread that owns it.
class TLazSerial : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(LazSerial::TBaudRate BaudRate READ BaudRate WRITE setBaudRate)
    Q_PROPERTY(LazSerial::TDataBits DataBits READ DataBits WRITE setDataBits)
    Q_PROPERTY(LazSerial::TParity Parity READ Parity WRITE setParity)
    Q_PROPERTY(LazSerial::TFlowControl FlowControl READ FlowControl WRITE setFlowControl)
    Q_PROPERTY(LazSerial::TStopBits StopBits READ StopBits WRITE setStopBits)
    Q_PROPERTY(TBlockSerial *SynSer READ SynSer)
    Q_PROPERTY(QString Device READ Device WRITE setDevice)
    Q_PROPERTY(bool RcvLineCRLF READ RcvLineCRLF WRITE setRcvLineCRLF)
    // Since the last switch-on; sent is what the device took.
    Q_PROPERTY(qint64 BytesReceived READ BytesReceived)
    Q_PROPERTY(qint64 BytesSent READ BytesSent)
    // Lets the periodic send go out while no modem input is active (three-wire cables).
    Q_PROPERTY(bool SendWithoutModemInputs READ SendWithoutModemInputs WRITE
                   setSendWithoutModemInputs NOTIFY SendWithoutModemInputsChanged)
    // The outputs as the line reports them; written while open.
    Q_PROPERTY(bool DTR READ DTR WRITE setDTR)
    Q_PROPERTY(bool RTS READ RTS WRITE setRTS)
    // The modem-status mask of QueryModemStatus.
    Q_PROPERTY(int ModemInputs READ ModemInputs)
    // The receive-error counters' changes since switch-on, by name (frame, overrun, parity, brk,
    // buf_overrun); empty where the device keeps none, and while closed.
    Q_PROPERTY(QVariantMap LineErrors READ LineErrors)
    // Reopen the device when it comes back after a loss; the owner acts on it.
    Q_PROPERTY(bool AutoReconnect READ AutoReconnect WRITE setAutoReconnect)

public:
    explicit TLazSerial(QObject *parent = nullptr);
    ~TLazSerial() override;

    bool Active() const;
    // Opening throws ESerialError when the device cannot be opened; closing never fails.
    void setActive(bool on);
    void Open() { setActive(true); }
    void Close() { setActive(false); }

    TBaudRate BaudRate() const { return m_baudRate; }
    void setBaudRate(TBaudRate v);
    // In bits per second.
    qint32 baudRateValue() const;
    TDataBits DataBits() const { return m_dataBits; }
    void setDataBits(TDataBits v);
    TParity Parity() const { return m_parity; }
    void setParity(TParity v);
    TFlowControl FlowControl() const { return m_flowControl; }
    void setFlowControl(TFlowControl v);
    TStopBits StopBits() const { return m_stopBits; }
    void setStopBits(TStopBits v);
    QString Device() const { return m_device; }
    // A name with a line break is not taken (the session file cannot hold it, and the next
    // start would open another device): the Device stays as it was.
    void setDevice(const QString &name);
    bool RcvLineCRLF() const { return m_rcvLineCRLF; }
    void setRcvLineCRLF(bool on) { m_rcvLineCRLF = on; }
    TBlockSerial *SynSer() const { return m_synSer; }
    qint64 BytesReceived() const { return m_bytesReceived; }
    qint64 BytesSent() const { return m_bytesSent; }
    bool SendWithoutModemInputs() const { return m_sendWithoutModemInputs; }
    void setSendWithoutModemInputs(bool on);
    bool DTR() const;
    void setDTR(bool on);
    bool RTS() const;
    void setRTS(bool on);
    int ModemInputs() const { return m_synSer->QueryModemStatus(); }
    QVariantMap LineErrors() const;
    // The counters as the driver has them, not since switch-on; empty as LineErrors is.
    std::optional<LineErrorCounts> lineErrorCounts() const;
    bool AutoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    // Output handed to WriteBytes that the device has not taken yet.
    qint64 queuedOutput() const;

    // A break of kBreakMs on an open line, ended by a timer; false when the line has none.
    Q_INVOKABLE bool sendBreak();
    static constexpr int kBreakMs = 250;

    // All waiting bytes; throws ESerialError on a closed port. A data-event handler catches
    // that itself (an exception must not cross the signal) and hands it to readFailed().
    QByteArray ReadWaiting();
    // The read of a data event failed: no further data events for this open.
    void readFailed(const ESerialError &error);
    // Hands `data` to the line and returns its length at once. HR_WriteCount reports what the
    // device took; the rest is queued and sent as the device drains, each later piece with its
    // own HR_WriteCount, and dropped (OutputDiscarded) once DeadlockTimeout has passed.
    qint64 WriteBytes(const QByteArray &data);
    // 4 CTS, 2 carrier, 1 RI, 8 DSR.
    int ModemSignals();

signals:
    void OnRxData(QObject *sender);
    void OnStatus(QObject *sender, LazSerial::THookSerialReason reason, const QString &value);
    // Once per open, queued, when the open device has gone away (unplugged, hung up). The
    // component stays active until it is switched off.
    void DeviceLost(QObject *sender);
    // Queued output that the line did not take within `limitMs` was dropped.
    void OutputDiscarded(QObject *sender, qint64 bytes, int limitMs);
    // What each ReadWaiting took from the line, for those who watch the traffic beside the
    // data event; the data event stays the only reader.
    void DataRead(QObject *sender, const QByteArray &data);
    void SendWithoutModemInputsChanged(bool on);

private:
    void open();
    void close(bool report);
    bool lineUsable() const;
    void applyBaudRate();
    void applyDataBits();
    void applyParity();
    void applyFlowControl();
    void applyStopBits();
    void deliverData();
    void queueDelivery();
    PortState state() const { return m_synSer->m_state; }
    void setState(PortState state) { m_synSer->m_state = state; }
    void onDeviceGone();
    qint64 sendQueued();
    void onWritable();
    void discardExpired();
    void discardOutput(bool onlyExpired, bool report);
    void armDiscard();
    void drainOutput(bool report);
    void finishLoss(quint64 generation);
    void endBreak();

    TBaudRate m_baudRate = LazSerial::br___110;
    TDataBits m_dataBits = LazSerial::db8bits;
    TParity m_parity = LazSerial::pNone;
    TFlowControl m_flowControl = LazSerial::fcNone;
    TStopBits m_stopBits = LazSerial::sbOne;
    QString m_device = QStringLiteral("COM1");
    bool m_rcvLineCRLF = false;
    TBlockSerial *m_synSer = nullptr;

    QString m_path;           // the path actually opened
    quint64 m_generation = 0; // counts opens, so queued work of an earlier open is dropped

    // Data events run back to back while each finds more data, for this long at most
    // before the loop's next turn (timers and paints wait meanwhile).
    static constexpr qint64 kBurstNs = 1000000;
    // Another port that had a data event this recently is busy too: then the ports take
    // turns, one event each, which keeps every line moving.
    static constexpr qint64 kOthersBusyNs = 10000000;
    bool mayBurst();
    static inline const TLazSerial *s_lastDelivering = nullptr; // an open port, or none
    static inline qint64 s_lastDeliveryNs = 0;
    // The data-event dispatch of the current open: one event at a time, and readiness that
    // comes while a handler runs is delivered after it.
    struct RxDispatch
    {
        bool inEvent = false;    // a handler of OnRxData is running
        bool pending = false;    // readiness came meanwhile
        bool readDone = false;   // the running handler read the line
        bool readFailed = false; // the running handler's read failed (port closed under it)
    };
    RxDispatch m_rx;

    // Output the device has not taken yet, oldest first, each write with its own time limit.
    struct PendingOutput
    {
        QByteArray bytes;
        qsizetype sent = 0;
        int limitMs = 0;
        QDeadlineTimer deadline;
    };
    std::deque<PendingOutput> m_output;
    QTimer *m_discardTimer = nullptr;
    QTimer *m_breakTimer = nullptr;

    qint64 m_bytesReceived = 0;
    qint64 m_bytesSent = 0;
    bool m_sendWithoutModemInputs = false;
    bool m_autoReconnect = false;
    std::optional<LineErrorCounts> m_errorsAtOpen;
};
