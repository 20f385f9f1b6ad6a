// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/linetest.h"

#include <QtMath>
#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Sends a known, endlessly repeating pattern over a link and accounts for what comes back as
// correct, lost or corrupted. The pattern gives the character at any offset and, from a few
// received characters, their place in the period. The checker follows the stream by offset and,
// after a mismatch, collects bytes until it finds the cheapest place to join the pattern again.
// The test drives both: it keeps the link's queue filled, feeds arrivals to the checker, and ends
// when all is accounted for, the line stays silent or the link fails.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr int kPrbsBits = 32767;
// A loss longer than this is not waited for: the checker decides with what it has.
constexpr qsizetype kMaxHunt = 1024 * 1024;

// The bit sequence repeats after 32767 bits, the characters only once a whole number of them fills
// whole sequences. With 8 data bits that takes 32767 characters (8 sequences); with 7, which
// divides 32767, it takes 4681 (one sequence). The register is then back at its start, so the
// period joins onto itself without a seam.
QByteArray prbs15Period(int dataBits)
{
    const int characters = kPrbsBits / std::gcd(dataBits, kPrbsBits);
    QByteArray period(characters, Qt::Uninitialized);
    // Any start but zero works; from zero the feedback would give zeros for ever.
    quint32 state = 0x7fff;
    for (int i = 0; i < characters; ++i) {
        uchar c = 0;
        for (int bit = 0; bit < dataBits; ++bit) {
            const quint32 next = ((state >> 14) ^ (state >> 13)) & 1;
            state = ((state << 1) | next) & 0x7fff;
            c |= uchar(next << bit);
        }
        period[i] = char(c);
    }
    return period;
}

} // namespace

LineTestPattern::LineTestPattern(Kind kind, int dataBits, bool skipFlowCharacters)
    : m_kind(kind)
    , m_dataBits(std::clamp(dataBits, 5, 8))
{
    if (m_kind == Kind::Counting) {
        for (int c = 0; c < (1 << m_dataBits); ++c) {
            // With 8 data bits this leaves a period of 254 characters instead of 256.
            if (skipFlowCharacters && (char(c) == kXon || char(c) == kXoff))
                continue;
            m_places.insert(quint32(c), qint32(m_period.size()));
            m_period.append(char(c));
        }
        return;
    }
    m_period = prbs15Period(m_dataBits);
    // Rounded up to hold at least 15 bits: 2 characters of 8 bits, 3 of 7, 6 or 5.
    m_residueLength = (15 + m_dataBits - 1) / m_dataBits;
    // Any 15 bits in a row occur once per period, so these keys are unique.
    for (qint32 i = 0; i < qint32(m_period.size()); ++i) {
        // Wraps past the end of the period, so the last places get a full key too.
        const QByteArray head = bytes(i, m_residueLength);
        m_places.insert(key(head.constData()), i);
    }
}

// Copies in runs up to the end of the period, then goes on from its start; `offset` counts from
// the start of the stream and must not be negative.
QByteArray LineTestPattern::bytes(qint64 offset, qsizetype count) const
{
    QByteArray out;
    out.reserve(count);
    qsizetype at = qsizetype(offset % period());
    while (out.size() < count) {
        const qsizetype n = qMin(period() - at, count - out.size());
        out.append(m_period.constData() + at, n);
        at = 0;
    }
    return out;
}

// The number of leading bytes of `data` that agree with the pattern from `offset` on; equal to the
// size of `data` when all do.
qsizetype LineTestPattern::matching(qint64 offset, QByteArrayView data) const
{
    qsizetype same = 0;
    qsizetype at = qsizetype(offset % period());
    while (same < data.size()) {
        const qsizetype n = qMin(period() - at, data.size() - same);
        const char *expected = m_period.constData() + at;
        const char *mismatch = std::mismatch(expected, expected + n, data.data() + same).first;
        same += mismatch - expected;
        if (mismatch != expected + n)
            break;
        at = 0;
    }
    return same;
}

// Packs the characters into one number, the first in the lowest byte. Four would fit; the patterns
// need three at most. The caller must have that many bytes to read.
quint32 LineTestPattern::key(const char *data) const
{
    quint32 k = 0;
    for (int i = 0; i < m_residueLength; ++i)
        k |= quint32(uchar(data[i])) << (8 * i);
    return k;
}

std::optional<qint64> LineTestPattern::residue(const char *data) const
{
    const auto it = m_places.constFind(key(data));
    if (it == m_places.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<LineTestPattern::Kind> LineTestPattern::kindFromName(QStringView name)
{
    if (name == QLatin1String("counting"))
        return Kind::Counting;
    if (name == QLatin1String("prbs15"))
        return Kind::Prbs15;
    return std::nullopt;
}

QString LineTestPattern::name(Kind kind)
{
    return kind == Kind::Counting ? QStringLiteral("counting") : QStringLiteral("prbs15");
}

LineTestChecker::LineTestChecker(LineTestPattern pattern)
    : m_pattern(std::move(pattern))
{}

void LineTestChecker::feed(QByteArrayView data, qint64 sent)
{
    // Never goes back. It is the bound for search(), which may not place bytes at offsets that
    // were not sent yet.
    m_sent = qMax(m_sent, sent);
    const qint64 base = m_received;
    // Advanced before consume(), which counts back from it to find where the first error arrived.
    m_received += data.size();
    consume(data);
    if (m_firstErrorReceived >= 0 && m_windowAfter.size() < kWindow) {
        // Where the window's bytes begin in this chunk. With 100 bytes received before and the
        // first error at 103, it is 3; for later chunks it is 0.
        const qint64 from = qMax(m_firstErrorReceived, base) - base;
        if (from < data.size())
            m_windowAfter += data.sliced(from).first(
                qMin<qsizetype>(data.size() - from, kWindow - m_windowAfter.size()));
    }
}

// In step while m_hunt is empty: matching bytes just advance m_expected. From the first mismatch
// on, all bytes go into m_hunt until search() finds a place to join; the bytes from there are then
// run through again as if fresh, and may hold the next error.
void LineTestChecker::consume(QByteArrayView data)
{
    // Owns the bytes that `data` views in the next round, as resolve() clears m_hunt.
    QByteArray replay;
    for (;;) {
        if (m_hunt.isEmpty()) {
            const qsizetype same = m_pattern.matching(m_expected, data);
            m_expected += same;
            data = data.sliced(same);
            if (data.isEmpty())
                return;
            // Only fresh bytes can hold the first error: replayed ones follow an earlier one.
            if (m_firstError < 0) {
                m_firstError = m_expected;
                m_firstErrorReceived = m_received - data.size();
            }
        }
        m_hunt.append(data);
        const std::optional<Candidate> c = search(false);
        if (!c)
            return;
        replay = m_hunt.mid(c->skip);
        resolve(*c);
        data = replay;
    }
}

// One for each character corrupted or lost, kExtraCost for each received beyond what was sent.
// Skipping 3 bytes over a gap of 3 costs 3, skipping none over a gap of 5 costs 5, and skipping 2
// over no gap costs twice kExtraCost.
qint64 LineTestChecker::costOf(qsizetype skip, qint64 offset) const
{
    const qint64 gap = offset - m_expected;
    return qMax<qint64>(skip, gap) + (kExtraCost - 1) * qMax<qint64>(0, skip - gap);
}

// Tries each start in m_hunt once, carrying on at m_tried when more bytes have come, and keeps the
// cheapest fit in m_best. `final` means that nothing more will arrive, so shorter runs count as
// well.
std::optional<LineTestChecker::Candidate> LineTestChecker::search(bool final)
{
    const qint64 period = m_pattern.period();
    // `toEnd`: the bytes from `skip` on are all that will come, so what follows them is lost.
    const auto consider = [&](qsizetype skip, qint64 offset, qsizetype length, bool toEnd) {
        if (offset < m_expected || offset + length > m_sent)
            return;
        // The residue vouches for the first few characters only; the whole run has to match.
        if (m_pattern.matching(offset, QByteArrayView(m_hunt).sliced(skip, length)) < length)
            return;
        const qint64 cost = costOf(skip, offset) + (toEnd ? m_sent - offset - length : 0);
        // On equal cost the earlier find stays.
        if (!m_best || cost < m_best->cost)
            m_best = Candidate{skip, offset, cost};
    };
    // The nearest offset at or after the expected one that these bytes can stand at.
    const auto place = [&](qsizetype skip) -> std::optional<qint64> {
        const std::optional<qint64> r = m_pattern.residue(m_hunt.constData() + skip);
        if (!r)
            return std::nullopt;
        // The inner remainder can be negative, hence the added period. With a period of 254, 1000
        // expected and a residue of 10: 1000 % 254 is 238, 10 - 238 is -228, plus 254 is 26, so
        // the place is 1026.
        return m_expected + ((*r - m_expected % period) % period + period) % period;
    };

    for (; m_tried + kSyncLength <= m_hunt.size(); ++m_tried) {
        if (const std::optional<qint64> offset = place(m_tried))
            consider(m_tried, *offset, kSyncLength, false);
    }
    // A cheaper place would have to start before the bytes already tried.
    if (m_best && m_best->cost <= m_tried)
        return m_best;

    if (final) {
        // The last few bytes cannot make a full run: they join where they match.
        for (qsizetype skip = m_tried; skip < m_hunt.size(); ++skip) {
            const qsizetype rest = m_hunt.size() - skip;
            if (rest >= m_pattern.residueLength()) {
                if (const std::optional<qint64> offset = place(skip))
                    consider(skip, *offset, rest, true);
            }
            // Also try the tail where it would stand if nothing was lost or added, which works for
            // tails too short for a residue.
            consider(skip, m_expected + skip, rest, true);
        }
        // Or none of them is of the pattern.
        const qsizetype all = m_hunt.size();
        consider(all, m_expected + qMin<qint64>(all, qMax<qint64>(0, m_sent - m_expected)), 0,
                 true);
        return m_best;
    }
    if (m_hunt.size() < kMaxHunt)
        return std::nullopt;
    if (m_best)
        return m_best;
    // Gives up on all but the last kSyncLength - 1 bytes, which may be the beginning of a run that
    // is not complete yet.
    const qsizetype garbage = m_hunt.size() - (kSyncLength - 1);
    return Candidate{garbage,
                     m_expected + qMin<qint64>(garbage, qMax<qint64>(0, m_sent - m_expected)), 0};
}

// Books the damage before the joining place and goes back in step there. Skipping 2 bytes over a
// gap of 5 counts 2 corrupted and 3 lost; skipping 5 over a gap of 2 counts 5 corrupted and none
// lost.
void LineTestChecker::resolve(const Candidate &c)
{
    const qint64 gap = c.offset - m_expected;
    if (gap == c.skip) {
        // As many received as sent: count the bytes that differ.
        qint64 differ = 0;
        // Good bytes between two bad ones are in the hunt too and must not count as corrupted.
        for (qsizetype i = 0; i < c.skip; ++i)
            differ += m_hunt.at(i) != m_pattern.at(m_expected + i);
        m_corrupted += differ;
    } else {
        m_corrupted += c.skip;
        m_lost += qMax<qint64>(0, gap - c.skip);
    }
    m_expected = c.offset;
    m_hunt.clear();
    // Both refer to positions in m_hunt, so they are reset together with it.
    m_tried = 0;
    m_best.reset();
}

void LineTestChecker::finish(qint64 sent)
{
    m_sent = qMax(m_sent, sent);
    QByteArray replay;
    // Replayed bytes can run into another mismatch and start a new hunt, hence the loop.
    while (!m_hunt.isEmpty()) {
        const Candidate c = *search(true);
        replay = m_hunt.mid(c.skip);
        resolve(c);
        consume(replay);
    }
    // What was sent beyond the last placed byte never came. If all before it was right, this is
    // the first error, and it stands at the end of the received bytes.
    if (m_sent > m_expected) {
        if (m_firstError < 0) {
            m_firstError = m_expected;
            m_firstErrorReceived = m_received;
        }
        m_lost += m_sent - m_expected;
        m_expected = m_sent;
    }
}

// The first error's index in both windows: kWindow, or less when it came earlier, such as 3 for an
// error at offset 3.
qsizetype LineTestChecker::windowErrorIndex() const
{
    return m_firstError < 0 ? 0 : qsizetype(qMin<qint64>(kWindow, m_firstError));
}

QByteArray LineTestChecker::expectedWindow() const
{
    if (m_firstError < 0)
        return {};
    const qsizetype before = windowErrorIndex();
    const qsizetype after = qsizetype(qMin<qint64>(kWindow, m_sent - m_firstError));
    return m_pattern.bytes(m_firstError - before, before + after);
}

QByteArray LineTestChecker::receivedWindow() const
{
    if (m_firstError < 0)
        return {};
    const qsizetype before = windowErrorIndex();
    // Everything before the first error matched, so that part can be made from the pattern and
    // need not be stored.
    return m_pattern.bytes(m_firstError - before, before) + m_windowAfter;
}

LineTestLink::~LineTestLink() = default;

LineTest::LineTest(QObject *parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_duration.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    m_duration.setTimerType(Qt::PreciseTimer);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Silence while output is still due means a stalled line; after the last send it only
        // means that the rest is lost.
        m_stalled = m_sending;
        finish();
    });
    connect(&m_duration, &QTimer::timeout, this, &LineTest::stopSending);
}

LineTest::~LineTest() = default;

void LineTest::setLink(LineTestLink *link)
{
    // A running test is connected to its link's signals, so the link cannot be swapped under it.
    if (!m_running)
        m_link = link;
}

void LineTest::setPattern(const QString &name)
{
    if (const std::optional<LineTestPattern::Kind> kind = LineTestPattern::kindFromName(name))
        m_kind = *kind;
}

double LineTest::BytesPerSecond() const
{
    // Measured up to the last arrival, so the idle wait at the end does not lower the rate.
    return m_lastArrivalNs > 0 ? double(Received()) * 1e9 / double(m_lastArrivalNs) : 0;
}

bool LineTest::passed() const
{
    return m_error.isEmpty() && !m_stalled && m_sent > 0 && Lost() == 0 && Corrupted() == 0;
}

double LineTest::elapsedSeconds() const
{
    if (m_running)
        return double(m_clock.nsecsElapsed()) * 1e-9;
    return double(m_endNs) * 1e-9;
}

std::optional<LineErrorCounts> LineTest::lineErrorChange() const
{
    if (m_running && m_link)
        return ::lineErrorChange(m_errorsBefore, m_link->lineErrors());
    return ::lineErrorChange(m_errorsBefore, m_errorsAfter);
}

int LineTest::idleTimeout() const
{
    if (m_format.baudRate <= 0)
        return kIdleTimeoutMs;
    // The time of 8 characters in milliseconds, so a slow line is not taken for a silent one: 10
    // bits each at 50 baud make 1600.
    const double characters = 8 * m_format.bitsPerCharacter() * 1000 / m_format.baudRate;
    return int(qBound<double>(kIdleTimeoutMs, std::ceil(characters), INT_MAX));
}

QString LineTest::summary() const
{
    const double nominal = nominalBytesPerSecond();
    const double share = nominal > 0 ? BytesPerSecond() * 100 / nominal : 0;
    QString line = QStringLiteral("Line test ") + m_from + QStringLiteral(" to ") + m_to +
                   QStringLiteral(": ") + QString::number(m_sent) + QStringLiteral(" bytes, ") +
                   QString::number(Lost()) + QStringLiteral(" lost, ") +
                   QString::number(Corrupted()) + QStringLiteral(" corrupted, ") +
                   QString::number(qRound64(BytesPerSecond())) + QStringLiteral(" B/s (") +
                   QString::number(share, 'f', 1) + QStringLiteral(" % of ") +
                   QString::number(m_format.baudRate) + QStringLiteral(" baud)");
    if (m_stalled)
        line += QStringLiteral(", the line stalled");
    if (!m_error.isEmpty())
        line += QStringLiteral(", ") + m_error;
    return line;
}

// Checks the setup, resets the results and sends the first output. A refused start sets the error
// text and emits progressed() only, without running or finished signals.
void LineTest::start()
{
    if (m_running)
        return;
    // Comes before the settings are read, so a handler can still set the link.
    emit aboutToStart();
    m_error.clear();
    if (!m_link)
        m_error = QStringLiteral("no line to test");
    else if (m_seconds <= 0 && m_bytes <= 0)
        m_error = QStringLiteral("nothing to send");
    else if (!LineTestPattern::fits(m_kind, m_format.softwareFlow))
        m_error = QStringLiteral("software flow control takes XON and XOFF out of the line; "
                                 "PRBS-15 needs them, the counting pattern does without");
    if (!m_error.isEmpty()) {
        emit progressed();
        return;
    }
    m_pattern = LineTestPattern(m_kind, m_format.dataBits, m_format.softwareFlow);
    m_checker = LineTestChecker(m_pattern);
    m_sent = 0;
    m_stalled = false;
    m_lastArrivalNs = 0;
    m_endNs = 0;
    // Taken before anything is sent, so errors from earlier traffic stay out of the result.
    m_errorsBefore = m_link->lineErrors();
    m_errorsAfter.reset();
    connect(m_link, &LineTestLink::received, this, &LineTest::onReceived);
    connect(m_link, &LineTestLink::outputDrained, this, &LineTest::pump);
    connect(m_link, &LineTestLink::failed, this, &LineTest::onFailed);
    m_running = true;
    m_sending = true;
    m_clock.start();
    // Runs from the start, so a line that returns nothing at all ends the test too.
    m_idle.start(idleTimeout());
    if (m_seconds > 0)
        m_duration.start(int(qBound<double>(1, m_seconds * 1000, INT_MAX)));
    emit runningChanged(true);
    pump();
}

// The first call ends the sending and lets outstanding bytes arrive; a second one ends the test at
// once.
void LineTest::stop()
{
    if (!m_running)
        return;
    if (m_sending)
        stopSending();
    else
        finish();
}

// Tops up the link's queue, first from start() and then whenever output has drained. A time limit,
// if set, takes precedence over the byte limit.
void LineTest::pump()
{
    if (!m_sending || !m_link)
        return;
    // About a tenth of a second of line time queued keeps the device busy without hoarding.
    const qint64 highWater = qMax<qint64>(4096, qint64(m_format.bytesPerSecond() / 10));
    for (;;) {
        qint64 room = highWater - m_link->pendingOutput();
        if (m_seconds <= 0)
            room = qMin(room, m_bytes - m_sent);
        if (room <= 0)
            break;
        const qint64 taken = m_link->send(m_pattern.bytes(m_sent, qsizetype(room)));
        if (taken < 0) {
            onFailed(QStringLiteral("the device refused the output"));
            return;
        }
        if (taken == 0)
            break;
        // Also the pattern offset of the next piece, so it advances by what was taken, not by what
        // was offered.
        m_sent += taken;
    }
    if (m_seconds <= 0 && m_sent >= m_bytes)
        stopSending();
}

void LineTest::onReceived(const QByteArray &data)
{
    if (!m_running)
        return;
    m_checker.feed(data, m_sent);
    m_lastArrivalNs = m_clock.nsecsElapsed();
    m_idle.start(idleTimeout());
    emit progressed();
    checkDone();
}

void LineTest::onFailed(const QString &reason)
{
    if (!m_running)
        return;
    m_error = reason;
    finish();
}

void LineTest::stopSending()
{
    m_sending = false;
    m_duration.stop();
    checkDone();
}

void LineTest::checkDone()
{
    // While the checker is hunting, or bytes are missing, the end is left to the idle timer.
    if (m_running && !m_sending && m_checker.inSync() && m_checker.accounted() >= m_sent)
        finish();
}

void LineTest::finish()
{
    if (!m_running)
        return;
    // Cleared first, so a stop or failure arriving from a handler below finds nothing left to end.
    m_running = false;
    m_sending = false;
    m_idle.stop();
    m_duration.stop();
    m_endNs = m_clock.nsecsElapsed();
    m_checker.finish(m_sent);
    if (m_link) {
        m_errorsAfter = m_link->lineErrors();
        // Keeps late data out of the result and the next start() from connecting twice.
        disconnect(m_link, nullptr, this, nullptr);
    }
    emit progressed();
    emit runningChanged(false);
    // Sent last, when the results are settled, so a handler can read them or start again.
    emit finished();
}
