/*
 * Models a serial port with no device behind it: settings are stored as given, status queries
 * report nothing, and switching on or reading throws ESerialError.
 */
#include "platform/lazserial.h"

// Opening a device comes with the serial line layer; until then the component only
// holds its settings.

TBlockSerial::TBlockSerial(QObject *parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("SynSer"));
}

TBlockSerial::~TBlockSerial() = default;

int TBlockSerial::QueryModemStatus() const {
    return 0;
}

bool TBlockSerial::CarrierDetected() const {
    return false;
}

bool TBlockSerial::PortOpened() const {
    return false;
}

TLazSerial::TLazSerial(QObject *parent)
    : QObject(parent)
    , m_synSer(new TBlockSerial(this)) {}

TLazSerial::~TLazSerial() = default;

void TLazSerial::setActive(bool on) {
    // Asking for the current state does nothing, so switching off twice is harmless.
    if (on == m_active)
        return;
    // Thrown before m_active is touched, so a failed switch-on leaves it false and callers must
    // catch the error.
    if (on)
        throw ESerialError(QStringLiteral("Could not open device ") + m_device);
    m_active = false;
}

void TLazSerial::setBaudRate(TBaudRate v) {
    m_baudRate = v;
}

void TLazSerial::setDataBits(TDataBits v) {
    m_dataBits = v;
}

void TLazSerial::setParity(TParity v) {
    m_parity = v;
}

void TLazSerial::setFlowControl(TFlowControl v) {
    m_flowControl = v;
}

void TLazSerial::setStopBits(TStopBits v) {
    m_stopBits = v;
}

QByteArray TLazSerial::ReadWaiting() {
    throw ESerialError(QStringLiteral("ComPort error: can not read from a closed port."));
}

qint64 TLazSerial::WriteBytes(const QByteArray &data) {
    // Nothing is sent, yet the full size is returned, so 5 bytes give 5 and callers see no short
    // write.
    return data.size();
}

int TLazSerial::ModemSignals() {
    return 0;
}
