// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/lazserial.h"

#include "platform/serial/serialline.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr std::array<qint32, 18> baudRates = {110,    300,    600,    1200,   2400,   4800,
                                              9600,   14400,  19200,  38400,  56000,  57600,
                                              115200, 128000, 230400, 256000, 460800, 921600};

constexpr std::array<QSerialPort::DataBits, 4> dataBits = {QSerialPort::Data8, QSerialPort::Data7,
                                                           QSerialPort::Data6, QSerialPort::Data5};

constexpr std::array<QSerialPort::Parity, 5> parities = {
    QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity, QSerialPort::MarkParity,
    QSerialPort::SpaceParity};

constexpr std::array<QSerialPort::StopBits, 3> stopBits = {
    QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};

constexpr std::array<QSerialPort::FlowControl, 3> flowControls = {
    QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};

// A value outside its enumeration (a damaged session file) must not index past a table.
template<typename Enum, typename T, std::size_t N>
bool inRange(Enum value, const std::array<T, N> &)
{
    return static_cast<int>(value) >= 0 && static_cast<std::size_t>(value) < N;
}

enum ModemBit { CtsBit = 16, DsrBit = 32, RingBit = 64, CarrierBit = 128 };

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(qBound(qint64(0), deadline.remainingTime(), qint64(INT_MAX)));
}

} // namespace

TBlockSerial::TBlockSerial(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("SynSer"));
}

TBlockSerial::~TBlockSerial() = default;

int TBlockSerial::QueryModemStatus() const
{
    return m_state == PortState::Open ? modemStatus() : 0;
}

bool TBlockSerial::CarrierDetected() const
{
    return (QueryModemStatus() & CarrierBit) != 0;
}

bool TBlockSerial::PortOpened() const
{
    return m_state == PortState::Open || m_state == PortState::Lost;
}

SerialLine *TBlockSerial::line()
{
    if (!m_line) {
        std::unique_ptr<SerialLine> made = createSerialLine(this);
        if (!made)
            made = createDefaultSerialLine(this);
        m_line = made.release();
        m_line->setParent(this);
    }
    return m_line;
}

int TBlockSerial::modemStatus() const
{
    if (!m_line || !m_line->isOpen())
        return 0;
    const QSerialPort::PinoutSignals pins = m_line->pinoutSignals();
    int status = 0;
    if (pins & QSerialPort::ClearToSendSignal)
        status += CtsBit;
    if (pins & QSerialPort::DataSetReadySignal)
        status += DsrBit;
    if (pins & QSerialPort::RingIndicatorSignal)
        status += RingBit;
    if (pins & QSerialPort::DataCarrierDetectSignal)
        status += CarrierBit;
    return status;
}

bool TBlockSerial::controlLinesPass() const
{
    if (!m_testCTS && !m_testDSR)
        return true;
    const int status = modemStatus();
    return !(m_testCTS && !(status & CtsBit)) && !(m_testDSR && !(status & DsrBit));
}

void TBlockSerial::report(THookSerialReason reason, const QString &value)
{
    emit OnStatus(this, reason, value);
}

TLazSerial::TLazSerial(QObject *parent)
    : QObject(parent)
    , m_synSer(new TBlockSerial(this))
    , m_discardTimer(new QTimer(this))
    , m_breakTimer(new QTimer(this))
{
    m_breakTimer->setSingleShot(true);
    m_breakTimer->setTimerType(Qt::PreciseTimer);
    connect(m_breakTimer, &QTimer::timeout, this, &TLazSerial::endBreak);
    connect(m_synSer, &TBlockSerial::OnStatus, this, &TLazSerial::OnStatus);
    m_discardTimer->setSingleShot(true);
    connect(m_discardTimer, &QTimer::timeout, this, &TLazSerial::discardExpired);
}

// Reports issued while the owner is being torn down would reach a half-destroyed window.
TLazSerial::~TLazSerial()
{
    if (Active())
        close(false);
}

bool TLazSerial::Active() const
{
    return state() == PortState::Open || state() == PortState::Lost;
}

void TLazSerial::setActive(bool on)
{
    if (on == Active() || state() == PortState::Opening || state() == PortState::Closing)
        return;
    if (on)
        open();
    else
        close(true);
}

void TLazSerial::open()
{
    setState(PortState::Opening);
    auto failed = qScopeGuard([this] { setState(PortState::Closed); });
    const QString path = realDevicePath(serialDevicePath(m_device));
    const QString refused = QStringLiteral("Could not open device ") + path;
    if (const QString error = deviceNameError(m_device); !error.isEmpty())
        throw ESerialError(refused + QStringLiteral(": ") + error);
    if (isPtyMultiplexer(path))
        throw ESerialError(refused + QStringLiteral(": not a serial line"));
    SerialLine *line = m_synSer->line();
    if (!line->open(path))
        throw ESerialError(refused);
    // Modem-line calls fail on ptys and many USB gadgets; the line works without them.
    line->setRequestToSend(true);
    line->setDataTerminalReady(true);
    line->clear(QSerialPort::AllDirections);
    m_synSer->report(LazSerial::HR_Connect, path);
    if (!m_synSer->controlLinesPass()) {
        line->close();
        throw ESerialError(refused);
    }

    ++m_generation;
    m_path = path;
    m_rx.pending = false;
    m_bytesReceived = 0;
    m_bytesSent = 0;
    m_errorsAtOpen = line->lineErrors();
    failed.dismiss();
    setState(PortState::Open);
    // A data event never runs inside a call made on the line: queued, unless the line's
    // readiness only ever comes from the event loop. Then it runs at once, which saves a
    // cycle of the loop per chunk.
    connect(line, &SerialLine::readyRead, this, &TLazSerial::deliverData,
            line->readyReadFromEventLoopOnly() ? Qt::DirectConnection : Qt::QueuedConnection);
    connect(line, &SerialLine::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
            onDeviceGone();
    });
    connect(line, &SerialLine::writable, this, &TLazSerial::onWritable);
    applyBaudRate();
    applyDataBits();
    applyParity();
    applyFlowControl();
    applyStopBits();
}

void TLazSerial::close(bool report)
{
    if (s_lastDelivering == this)
        s_lastDelivering = nullptr;
    const bool online = state() == PortState::Open;
    setState(PortState::Closing);
    const auto done = qScopeGuard([this] { setState(PortState::Closed); });
    SerialLine *line = m_synSer->m_line;
    m_rx.pending = false;
    disconnect(line, nullptr, this, nullptr);
    if (m_breakTimer->isActive())
        endBreak();
    if (online) {
        drainOutput(report);
        line->clear(QSerialPort::AllDirections);
        line->setRequestToSend(false);
        line->setDataTerminalReady(false);
    }
    line->close();
    if (report)
        m_synSer->report(LazSerial::HR_SerialClose, m_path);
}

bool TLazSerial::lineUsable() const
{
    return state() == PortState::Open;
}

void TLazSerial::setDevice(const QString &name)
{
    if (!name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r')))
        m_device = name;
}

void TLazSerial::setSendWithoutModemInputs(bool on)
{
    if (on == m_sendWithoutModemInputs)
        return;
    m_sendWithoutModemInputs = on;
    emit SendWithoutModemInputsChanged(on);
}

void TLazSerial::setBaudRate(TBaudRate v)
{
    if (!inRange(v, baudRates))
        return;
    m_baudRate = v;
    applyBaudRate();
}

qint32 TLazSerial::baudRateValue() const
{
    return baudRates[m_baudRate];
}

void TLazSerial::setDataBits(TDataBits v)
{
    if (!inRange(v, dataBits))
        return;
    m_dataBits = v;
    applyDataBits();
}

void TLazSerial::setParity(TParity v)
{
    if (!inRange(v, parities))
        return;
    m_parity = v;
    applyParity();
}

void TLazSerial::setFlowControl(TFlowControl v)
{
    if (!inRange(v, flowControls))
        return;
    m_flowControl = v;
    applyFlowControl();
}

void TLazSerial::setStopBits(TStopBits v)
{
    if (!inRange(v, stopBits))
        return;
    m_stopBits = v;
    applyStopBits();
}

// A value the device refuses is not reported: the line keeps its previous setting.
void TLazSerial::applyBaudRate()
{
    if (lineUsable())
        m_synSer->m_line->setBaudRate(baudRates[m_baudRate]);
}

void TLazSerial::applyDataBits()
{
    if (lineUsable())
        m_synSer->m_line->setDataBits(dataBits[m_dataBits]);
}

void TLazSerial::applyParity()
{
    if (lineUsable())
        m_synSer->m_line->setParity(parities[m_parity]);
}

void TLazSerial::applyFlowControl()
{
    if (lineUsable())
        m_synSer->m_line->setFlowControl(flowControls[m_flowControl]);
}

void TLazSerial::applyStopBits()
{
    if (lineUsable())
        m_synSer->m_line->setStopBits(stopBits[m_stopBits]);
}

QByteArray TLazSerial::ReadWaiting()
{
    if (!Active())
        throw ESerialError(QStringLiteral("ComPort error: ") +
                           QStringLiteral("can not read from a closed port."));
    if (!lineUsable() || !m_synSer->controlLinesPass())
        return {};
    const QByteArray data = m_synSer->m_line->readAll();
    m_rx.readDone = true;
    m_bytesReceived += data.size();
    m_synSer->report(LazSerial::HR_ReadCount, QString::number(data.size()));
    if (!data.isEmpty())
        emit DataRead(this, data);
    return data;
}

void TLazSerial::readFailed(const ESerialError &)
{
    m_rx.readFailed = true;
}

qint64 TLazSerial::WriteBytes(const QByteArray &data)
{
    if (!lineUsable() || !m_synSer->controlLinesPass())
        return data.size();
    qint64 taken = 0;
    if (!data.isEmpty()) {
        // Behind earlier output that still waits, nothing of this write goes out now.
        if (m_output.empty())
            taken = qMax<qint64>(0, m_synSer->m_line->writeNow(data));
        if (taken < data.size()) {
            const int limit = qMax(0, m_synSer->DeadlockTimeout());
            m_output.push_back({data, qsizetype(taken), limit, QDeadlineTimer(limit)});
            m_synSer->m_line->setWriteWatch(true);
            armDiscard();
        }
    }
    m_bytesSent += taken;
    m_synSer->report(LazSerial::HR_WriteCount, QString::number(taken));
    return data.size();
}

// Writes queued output as far as the device takes it now; the count it took.
qint64 TLazSerial::sendQueued()
{
    qint64 taken = 0;
    while (!m_output.empty()) {
        PendingOutput &head = m_output.front();
        const qint64 n = m_synSer->m_line->writeNow(QByteArrayView(head.bytes).sliced(head.sent));
        if (n <= 0) {
            // A failing line is not watched: a hung-up pty would report itself writable
            // again and again. The time limit or the loss ends its output.
            if (n < 0)
                m_synSer->m_line->setWriteWatch(false);
            return taken;
        }
        taken += n;
        m_bytesSent += n;
        head.sent += n;
        if (head.sent < head.bytes.size())
            return taken;
        m_output.pop_front();
    }
    m_synSer->m_line->setWriteWatch(false);
    m_discardTimer->stop();
    return taken;
}

void TLazSerial::onWritable()
{
    if (!lineUsable())
        return;
    const qint64 taken = sendQueued();
    if (taken > 0)
        m_synSer->report(LazSerial::HR_WriteCount, QString::number(taken));
}

void TLazSerial::discardExpired()
{
    discardOutput(true, true);
}

// Bytes reported as written are the driver's now; only what it never took is dropped.
void TLazSerial::discardOutput(bool onlyExpired, bool report)
{
    qint64 dropped = 0;
    int limit = 0;
    const auto picked = [&](const PendingOutput &p) {
        if (onlyExpired && !p.deadline.hasExpired())
            return false;
        dropped += p.bytes.size() - p.sent;
        limit = qMax(limit, p.limitMs);
        return true;
    };
    m_output.erase(std::remove_if(m_output.begin(), m_output.end(), picked), m_output.end());
    if (m_output.empty())
        m_synSer->m_line->setWriteWatch(false);
    armDiscard();
    if (report && dropped > 0)
        emit OutputDiscarded(this, dropped, limit);
}

void TLazSerial::armDiscard()
{
    if (m_output.empty()) {
        m_discardTimer->stop();
        return;
    }
    const auto first = std::min_element(
        m_output.begin(), m_output.end(),
        [](const PendingOutput &a, const PendingOutput &b) { return a.deadline < b.deadline; });
    m_discardTimer->start(remainingMs(first->deadline));
}

// Closing waits for queued output at most until its time limit, as a blocking write did.
void TLazSerial::drainOutput(bool report)
{
    if (m_output.empty())
        return;
    QDeadlineTimer latest(0);
    for (const PendingOutput &p : m_output)
        latest = qMax(latest, p.deadline);
    const QDeadlineTimer deadline =
        qMin(QDeadlineTimer(qMax(0, m_synSer->DeadlockTimeout())), latest);
    qint64 taken = 0;
    for (;;) {
        taken += sendQueued();
        if (m_output.empty() || deadline.hasExpired() ||
            !m_synSer->m_line->waitForWritable(remainingMs(deadline)))
            break;
    }
    if (report && taken > 0)
        m_synSer->report(LazSerial::HR_WriteCount, QString::number(taken));
    discardOutput(false, report);
}

bool TLazSerial::DTR() const
{
    return lineUsable() &&
           (m_synSer->m_line->pinoutSignals() & QSerialPort::DataTerminalReadySignal);
}

void TLazSerial::setDTR(bool on)
{
    if (lineUsable())
        m_synSer->m_line->setDataTerminalReady(on);
}

bool TLazSerial::RTS() const
{
    return lineUsable() && (m_synSer->m_line->pinoutSignals() & QSerialPort::RequestToSendSignal);
}

void TLazSerial::setRTS(bool on)
{
    if (lineUsable())
        m_synSer->m_line->setRequestToSend(on);
}

std::optional<LineErrorCounts> TLazSerial::lineErrorCounts() const
{
    if (!lineUsable())
        return std::nullopt;
    return m_synSer->m_line->lineErrors();
}

QVariantMap TLazSerial::LineErrors() const
{
    return lineErrorMap(lineErrorChange(m_errorsAtOpen, lineErrorCounts()));
}

qint64 TLazSerial::queuedOutput() const
{
    qint64 queued = 0;
    for (const PendingOutput &p : m_output)
        queued += p.bytes.size() - p.sent;
    return queued;
}

bool TLazSerial::sendBreak()
{
    if (!lineUsable() || m_breakTimer->isActive() || !m_synSer->m_line->setBreakEnabled(true))
        return false;
    m_breakTimer->start(kBreakMs);
    return true;
}

void TLazSerial::endBreak()
{
    m_breakTimer->stop();
    if (m_synSer->m_line && m_synSer->m_line->isOpen())
        m_synSer->m_line->setBreakEnabled(false);
}

// Four fresh queries, one per input, on purpose: each bit is read as the line stands then.
int TLazSerial::ModemSignals()
{
    int signalSum = 0;
    if (m_synSer->QueryModemStatus() & CtsBit)
        signalSum += 4;
    if (m_synSer->QueryModemStatus() & CarrierBit)
        signalSum += 2;
    if (m_synSer->QueryModemStatus() & RingBit)
        signalSum += 1;
    if (m_synSer->QueryModemStatus() & DsrBit)
        signalSum += 8;
    return signalSum;
}

// One data event at a time, and never inside a call made on the line (see open());
// readiness seen meanwhile is delivered after.
void TLazSerial::deliverData()
{
    if (!lineUsable())
        return;
    if (m_rx.inEvent) {
        m_rx.pending = true;
        return;
    }
    SerialLine *const line = m_synSer->m_line;
    const quint64 generation = m_generation;
    const QPointer<TLazSerial> self(this);
    // What came in during an event goes to the next one at once, for a moment at most before
    // the event loop gets its turn: under a flood that saves a cycle of the loop per chunk.
    const bool mayContinue = mayBurst();
    QElapsedTimer burst;
    burst.start();
    for (int events = 1;; ++events) {
        if (line->bytesAvailable() <= 0)
            return;
        m_rx.inEvent = true;
        m_rx.pending = false;
        m_rx.readDone = false;
        m_rx.readFailed = false;
        {
            const auto done = qScopeGuard([self] {
                if (self)
                    self->m_rx.inEvent = false;
            });
            m_synSer->report(LazSerial::HR_CanRead, QString());
            emit OnRxData(this);
        }
        if (!self || generation != m_generation)
            return;
        // A handler that read nothing (refused by the control-line test) waits for new data,
        // rather than being called again and again; one that emptied the queue waits as well,
        // unless the line floods (below). One whose read failed ends data events for this open.
        const bool emptied = !m_rx.readFailed && m_rx.readDone && lineUsable();
        const bool again =
            !m_rx.readFailed && (m_rx.pending || (emptied && line->bytesAvailable() > 0));
        m_rx.pending = false;
        if (again) {
            queueDelivery();
            return;
        }
        // The first event that finds more always runs: the bound is for long bursts.
        const bool timeUp = events > 1 && burst.nsecsElapsed() >= kBurstNs;
        if (!emptied || !mayContinue || timeUp || line->readNow() <= 0 || !lineUsable())
            return;
    }
}

bool TLazSerial::mayBurst()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.nsecsElapsed();
    const bool othersBusy =
        s_lastDelivering && s_lastDelivering != this && now - s_lastDeliveryNs < kOthersBusyNs;
    s_lastDelivering = this;
    s_lastDeliveryNs = now;
    return !othersBusy;
}

void TLazSerial::queueDelivery()
{
    QMetaObject::invokeMethod(
        this, [this] { deliverData(); }, Qt::QueuedConnection);
}

// A vanished device reports its read error again and again; stop listening at the first one
// and let the owner switch off from the event loop.
void TLazSerial::onDeviceGone()
{
    if (state() != PortState::Open)
        return;
    setState(PortState::Lost);
    discardOutput(false, false);
    disconnect(m_synSer->m_line, nullptr, this, nullptr);
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { finishLoss(generation); }, Qt::QueuedConnection);
}

void TLazSerial::finishLoss(quint64 generation)
{
    if (generation != m_generation || state() != PortState::Lost)
        return;
    // Closing the handle ends the read notifier's spin; Active stays until the switch-off.
    m_synSer->m_line->close();
    emit DeviceLost(this);
}
