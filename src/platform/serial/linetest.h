// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/lineerrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

// A known stream of characters of `dataBits` bits: counting (0, 1, ... up to the largest
// character, 0..255 at 8 bits, then again), or PRBS-15 (x^15 + x^14 + 1 from all ones), its
// bits packed into characters lowest bit first, the order a UART sends them in.
// Under software flow control the line swallows XON and XOFF: counting then skips them.
class LineTestPattern
{
public:
    enum class Kind { Counting, Prbs15 };

    explicit LineTestPattern(Kind kind = Kind::Counting, int dataBits = 8,
                             bool skipFlowCharacters = false);
    // Whether the pattern can run on a line with these properties.
    static bool fits(Kind kind, bool skipFlowCharacters)
    {
        return !skipFlowCharacters || kind == Kind::Counting;
    }

    Kind kind() const { return m_kind; }
    int dataBits() const { return m_dataBits; }
    // In characters: 2^dataBits for counting (less the skipped), 32767 / gcd(dataBits, 32767)
    // for PRBS-15.
    qint64 period() const { return m_period.size(); }
    char at(qint64 offset) const { return m_period.at(qsizetype(offset % period())); }
    QByteArray bytes(qint64 offset, qsizetype count) const;
    // Characters from `offset` on that equal `data`, counted from its start.
    qsizetype matching(qint64 offset, QByteArrayView data) const;

    // How many characters tell the place in the period, and the place they tell; empty when
    // they cannot be part of the pattern.
    int residueLength() const { return m_residueLength; }
    std::optional<qint64> residue(const char *data) const;

    static std::optional<Kind> kindFromName(QStringView name);
    static QString name(Kind kind);

private:
    quint32 key(const char *data) const;

    Kind m_kind;
    int m_dataBits;
    int m_residueLength = 1;
    QByteArray m_period;
    QHash<quint32, qint32> m_places;
};

// Judges a received stream against the pattern that was sent, byte by byte.
//
// The model: every sent byte is intact, lost or corrupted, and every received byte that is not
// intact is corrupted. A flipped byte is one corrupted byte; a dropped run is that many lost
// bytes; a duplicated or inserted run is that many corrupted (extra) bytes.
// After a mismatch the checker buffers what arrives and looks for the place where it joins the
// pattern again: kSyncLength bytes in a row equal to the pattern at a sent offset P not before
// the expected offset E, after skipping j received bytes. The place in the pattern follows from
// the received bytes themselves (a counting byte tells its offset modulo 256, two PRBS-15 bytes
// theirs modulo 32767): the nearest such offset at or after E is taken, and one the sender has
// not reached yet is ruled out. Of all places the cheapest explanation of the gap wins: j
// corrupted and P - E - j lost when j <= P - E, else P - E corrupted and j - (P - E) extra, an
// extra byte costing kExtraCost, as lines lose bytes far more often than they make them up.
// When j equals P - E the bytes are compared one by one, so two flips close together are two
// corrupted bytes.
// Within one period, a lost run and an extra run of the rest of the period look alike: a loss
// of up to 3/4 of a period (192 counting bytes, 24575 PRBS-15 bytes) is found as such, an extra
// run of less than 1/4. A loss of a whole period leaves no trace in the content: it shows only
// as a shortfall, and counts as lost when the test ends.
class LineTestChecker
{
public:
    static constexpr int kSyncLength = 6;
    static constexpr int kExtraCost = 3;
    static constexpr int kWindow = 16;

    explicit LineTestChecker(LineTestPattern pattern = LineTestPattern());

    // `sent`: how many bytes had been sent when `data` arrived.
    void feed(QByteArrayView data, qint64 sent);
    // Nothing more will arrive: the sent bytes not accounted for are lost.
    void finish(qint64 sent);

    const LineTestPattern &pattern() const { return m_pattern; }
    qint64 received() const { return m_received; }
    qint64 lost() const { return m_lost; }
    qint64 corrupted() const { return m_corrupted; }
    // The sent offset of the first byte that did not arrive intact; -1 when none.
    qint64 firstErrorOffset() const { return m_firstError; }
    // Every sent byte before this offset has been judged.
    qint64 accounted() const { return m_expected; }
    // False while looking for the place where the stream joins the pattern again.
    bool inSync() const { return m_hunt.isEmpty(); }
    // The pattern and the received bytes around the first error: up to kWindow bytes before it
    // and kWindow from it on. The bytes before are the same in both.
    QByteArray expectedWindow() const;
    QByteArray receivedWindow() const;
    qsizetype windowErrorIndex() const;

private:
    struct Candidate
    {
        qsizetype skip = 0;
        qint64 offset = 0;
        qint64 cost = 0;
    };

    void consume(QByteArrayView data);
    std::optional<Candidate> search(bool final);
    void resolve(const Candidate &c);
    qint64 costOf(qsizetype skip, qint64 offset) const;

    LineTestPattern m_pattern;
    qint64 m_expected = 0;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_lost = 0;
    qint64 m_corrupted = 0;
    qint64 m_firstError = -1;
    qint64 m_firstErrorReceived = -1;
    QByteArray m_windowAfter;
    QByteArray m_hunt;
    qsizetype m_tried = 0;
    std::optional<Candidate> m_best;
};

// The character frame of a line, for its nominal rate.
struct LineFormat
{
    qint32 baudRate = 115200;
    int dataBits = 8;
    bool parity = false;
    double stopBits = 1;
    bool softwareFlow = false;

    double bitsPerCharacter() const { return 1 + dataBits + (parity ? 1 : 0) + stopBits; }
    double bytesPerSecond() const { return baudRate / bitsPerCharacter(); }
};

// What a line test sends on and receives from: one device for a loopback, or two.
class LineTestLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~LineTestLink() override;

    // Queues bytes for the line; returns how many were taken, -1 on an error.
    virtual qint64 send(const QByteArray &data) = 0;
    // Bytes queued and not yet handed to the device.
    virtual qint64 pendingOutput() const = 0;
    // The receiving device's error counters; empty where it has none.
    virtual std::optional<LineErrorCounts> lineErrors() const { return std::nullopt; }

signals:
    void received(const QByteArray &data);
    // Some queued output went to the device.
    void outputDrained();
    // The device went away or refused to go on; reported once.
    void failed(const QString &reason);
};

// Sends a pattern over a link and judges what comes back. Paced by the link: it tops up the
// output as the device drains and checks what arrives as it arrives, never waiting itself.
// The test ends when all it sent has been accounted for, or when nothing has arrived for
// idleTimeout() (what is missing then is lost).
class LineTest : public QObject
{
    Q_OBJECT
    // Names of the two ends, for the report.
    Q_PROPERTY(QString From READ From WRITE setFrom)
    Q_PROPERTY(QString To READ To WRITE setTo)
    // "counting" or "prbs15"; other names are ignored.
    Q_PROPERTY(QString Pattern READ Pattern WRITE setPattern)
    Q_PROPERTY(qint64 Bytes READ Bytes WRITE setBytes)
    // When above 0 the test sends for this long, whatever Bytes says.
    Q_PROPERTY(double Seconds READ Seconds WRITE setSeconds)
    Q_PROPERTY(bool Running READ Running NOTIFY runningChanged)
    Q_PROPERTY(qint64 Sent READ Sent NOTIFY progressed)
    Q_PROPERTY(qint64 Received READ Received NOTIFY progressed)
    Q_PROPERTY(qint64 Lost READ Lost NOTIFY progressed)
    Q_PROPERTY(qint64 Corrupted READ Corrupted NOTIFY progressed)
    Q_PROPERTY(qint64 FirstErrorOffset READ FirstErrorOffset NOTIFY progressed)
    Q_PROPERTY(double BytesPerSecond READ BytesPerSecond NOTIFY progressed)
    // The line stopped taking or passing bytes before the sender was done.
    Q_PROPERTY(bool Stalled READ Stalled NOTIFY progressed)
    // Why the test could not start or go on; empty when nothing went wrong.
    Q_PROPERTY(QString Error READ Error NOTIFY progressed)

public:
    static constexpr int kIdleTimeoutMs = 2000;

    explicit LineTest(QObject *parent = nullptr);
    ~LineTest() override;

    // Not owned; set before start().
    void setLink(LineTestLink *link);
    void setLineFormat(const LineFormat &format) { m_format = format; }
    const LineFormat &lineFormat() const { return m_format; }

    QString From() const { return m_from; }
    void setFrom(const QString &name) { m_from = name; }
    QString To() const { return m_to; }
    void setTo(const QString &name) { m_to = name; }
    QString Pattern() const { return LineTestPattern::name(m_kind); }
    void setPattern(const QString &name);
    qint64 Bytes() const { return m_bytes; }
    void setBytes(qint64 bytes) { m_bytes = bytes; }
    double Seconds() const { return m_seconds; }
    void setSeconds(double seconds) { m_seconds = seconds; }

    bool Running() const { return m_running; }
    qint64 Sent() const { return m_sent; }
    qint64 Received() const { return m_checker.received(); }
    qint64 Lost() const { return m_checker.lost(); }
    qint64 Corrupted() const { return m_checker.corrupted(); }
    qint64 FirstErrorOffset() const { return m_checker.firstErrorOffset(); }
    double BytesPerSecond() const;
    bool Stalled() const { return m_stalled; }
    QString Error() const { return m_error; }

    // Every sent byte arrived intact and the line never stalled.
    bool passed() const;
    double elapsedSeconds() const;
    double nominalBytesPerSecond() const { return m_format.bytesPerSecond(); }
    // How the receiver's error counters changed during the test; empty where it has none.
    std::optional<LineErrorCounts> lineErrorChange() const;
    const LineTestChecker &checker() const { return m_checker; }
    // How long nothing may arrive: 2 s, more at rates so slow that a few characters take longer.
    int idleTimeout() const;
    // One line for a log, as "Line test A to B: 1048576 bytes, 0 lost, 0 corrupted, 11483 B/s
    // (99.7 % of 115200 baud)".
    QString summary() const;

public slots:
    // Starts a test with the current settings; refused (Error says why) while one runs, without
    // a link, or with nothing to send.
    void start();
    // Stops sending; the test ends once what was sent has arrived, or at once if it already
    // stopped sending.
    void stop();

signals:
    // Raised by start() before it looks at the link: the owner may set the link and the line
    // format from the settings as they are now.
    void aboutToStart();
    void runningChanged(bool running);
    void progressed();
    void finished();

private:
    void pump();
    void onReceived(const QByteArray &data);
    void onFailed(const QString &reason);
    void stopSending();
    void checkDone();
    void finish();

    QPointer<LineTestLink> m_link;
    LineFormat m_format;
    QString m_from;
    QString m_to;
    LineTestPattern::Kind m_kind = LineTestPattern::Kind::Counting;
    qint64 m_bytes = 1024 * 1024;
    double m_seconds = 0;

    LineTestChecker m_checker;
    LineTestPattern m_pattern;
    bool m_running = false;
    bool m_sending = false;
    bool m_stalled = false;
    qint64 m_sent = 0;
    qint64 m_lastArrivalNs = 0;
    QString m_error;
    std::optional<LineErrorCounts> m_errorsBefore;
    std::optional<LineErrorCounts> m_errorsAfter;
    QElapsedTimer m_clock;
    qint64 m_endNs = 0;
    QTimer m_idle;
    QTimer m_duration;
};
