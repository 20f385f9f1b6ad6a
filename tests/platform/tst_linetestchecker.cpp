// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ptyrelay.h"
#include "common/testutils.h"
#include "platform/serial/linetest.h"

#include <QTest>

// Checks the test patterns and the counting of line errors in memory, with no device involved. The
// pattern tests ask for characters by offset, and the other way round for the offset that belongs
// to some characters, and hold both against the mathematics of the sequence. The counting tests
// take a run of the pattern from offset 0, put it through a faulty line and feed what arrives to a
// checker, along with the number of characters sent so far. The totals are read after finish(),
// since a loss at the end shows only when no more characters can come.
Q_DECLARE_METATYPE(LineTestPattern::Kind)
Q_DECLARE_METATYPE(FaultyLine::Fault)

namespace {

using Kind = LineTestPattern::Kind;

// The pattern's characters as the bit stream a UART sends, lowest bit first.
std::vector<int> bitsOf(const QByteArray &characters, int dataBits)
{
    std::vector<int> bits;
    for (const char c : characters) {
        // Takes only the low `dataBits` bits: 0x05 with 5 data bits gives 1, 0, 1, 0, 0. The uchar
        // cast keeps a negative char from being sign-extended before the shift.
        for (int b = 0; b < dataBits; ++b)
            bits.push_back((uchar(c) >> b) & 1);
    }
    return bits;
}

} // namespace

// The patterns, and how the checker counts what a faulty line does to them.
class TstLineTestChecker : public QObject
{
    Q_OBJECT

private slots:
    void prbs15IsTheMaximalSequence_data()
    {
        QTest::addColumn<int>("dataBits");
        // Counted in characters, not bits. The bit sequence repeats after 32767 bits, so the
        // characters repeat after 32767 divided by the common factor of 32767 and the data bits.
        QTest::addColumn<int>("period");
        QTest::newRow("8 bits") << 8 << 32767;
        // Seven divides 32767, so one bit period fills exactly 4681 characters. Eight, six and
        // five share no factor with it and need the full 32767 characters.
        QTest::newRow("7 bits") << 7 << 4681; // 32767 = 7 * 31 * 151
        QTest::newRow("6 bits") << 6 << 32767;
        QTest::newRow("5 bits") << 5 << 32767;
    }
    void prbs15IsTheMaximalSequence()
    {
        QFETCH(int, dataBits);
        QFETCH(int, period);
        const LineTestPattern pattern(Kind::Prbs15, dataBits);
        QCOMPARE(pattern.period(), period);
        // Two periods, so that the recurrence below is also tested across the point where the
        // sequence starts over.
        const QByteArray twice = pattern.bytes(0, 2 * period);
        QCOMPARE(twice.mid(period), twice.left(period));
        // x^15 + x^14 + 1: every bit is the sum of the bits 14 and 15 before it.
        const std::vector<int> bits = bitsOf(twice, dataBits);
        // Starts at 15 because the bits before that have no complete history. The bits of
        // neighbouring characters are joined, so the rule has to hold across character borders as
        // well.
        for (size_t n = 15; n < bits.size(); ++n)
            QVERIFY2(bits[n] == (bits[n - 14] ^ bits[n - 15]), qPrintable(QString::number(n)));
        // One period of bits holds every non-zero 15-bit state once: 16384 ones.
        const qsizetype ones = std::count(bits.begin(), bits.begin() + 32767, 1);
        // The other 16383 bits are zeros, the all-zero state being the one that never occurs. Even
        // the 7 bit row has 2 * 4681 * 7 = 65534 bits, so the counted range lies inside the
        // vector.
        QCOMPARE(ones, 16384);
        // Every place in the period is told by the characters found there.
        for (qint64 i = 0; i < period; ++i) {
            // residue() is given a bare pointer with no length, so the caller has to supply at
            // least residueLength() characters. At the end of the period they wrap round to its
            // start.
            const QByteArray head = pattern.bytes(i, pattern.residueLength());
            QCOMPARE(pattern.residue(head.constData()), std::optional<qint64>(i));
        }
    }

    void countingPattern()
    {
        const LineTestPattern counting;
        // The default pattern is the counting one with 8 data bits and no flow control, so it runs
        // through all 256 byte values.
        QCOMPARE(counting.period(), 256);
        // 1000 % 256 is 232, so offset 1000 carries 0xe8.
        QCOMPARE(uchar(counting.at(1000)), uchar(1000 % 256));
        // The length is given because the expected bytes contain a NUL, which would otherwise end
        // the literal.
        QCOMPARE(counting.bytes(254, 4), QByteArray("\xfe\xff\x00\x01", 4));

        const LineTestPattern seven(Kind::Counting, 7);
        QCOMPARE(seven.period(), 128);
        const char high = char(0x80);
        // Seven data bits reach only up to 0x7f, so 0x80 has no place in the pattern and gives no
        // offset.
        QCOMPARE(seven.residue(&high), std::nullopt);

        // XON and XOFF never reach the reader under software flow control.
        const LineTestPattern flow(Kind::Counting, 8, true);
        // Two of the 256 values are left out.
        QCOMPARE(flow.period(), 254);
        const QByteArray all = flow.bytes(0, 254);
        QVERIFY(!all.contains('\x11') && !all.contains('\x13'));
        // From 0x11 on the value is no longer the offset: offset 16 is still 0x10, but 17 gives
        // 0x12 and 18 gives 0x14, as 0x11 and 0x13 are skipped.
        QCOMPARE(flow.bytes(16, 3), QByteArray("\x10\x12\x14"));
        QVERIFY(!LineTestPattern::fits(Kind::Prbs15, true));

        QCOMPARE(LineTestPattern::kindFromName(u"prbs15"), std::optional(Kind::Prbs15));
        QCOMPARE(LineTestPattern::kindFromName(u"counting"), std::optional(Kind::Counting));
        // Names are matched case-sensitively.
        QCOMPARE(LineTestPattern::kindFromName(u"PRBS15"), std::nullopt);
    }

    void countsWhatTheLineDid_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("size");
        QTest::addColumn<FaultyLine::Fault>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("lost");
        QTest::addColumn<qint64>("corrupted");
        QTest::addColumn<qint64>("firstError");

        struct Row
        {
            const char *name;
            FaultyLine::Fault fault;
            int at;
            int length;
            qint64 lost;
            qint64 corrupted;
            qint64 firstError;
        };
        // Faults whose verdict is the same for both patterns, on 4096 characters. A loss counts
        // only as lost; replaced, repeated and inserted characters count only as corrupted. The
        // dropped tail from 4000 on comes to 4096 - 4000 = 96 lost.
        const Row common[] = {
            {"intact", FaultyLine::Pass, 0, 0, 0, 0, -1},
            {"flipped byte", FaultyLine::Flip, 1000, 0, 0, 1, 1000},
            {"flipped first byte", FaultyLine::Flip, 0, 0, 0, 1, 0},
            {"flipped last byte", FaultyLine::Flip, 4095, 0, 0, 1, 4095},
            {"two flips close together", FaultyLine::FlipTwo, 1000, 3, 0, 2, 1000},
            {"dropped run", FaultyLine::Drop, 1000, 100, 100, 0, 1000},
            {"dropped byte", FaultyLine::Drop, 1000, 1, 1, 0, 1000},
            {"dropped start", FaultyLine::Drop, 0, 10, 10, 0, 0},
            {"dropped tail", FaultyLine::DropTail, 4000, 0, 96, 0, 4000},
            {"duplicated run", FaultyLine::Duplicate, 1000, 20, 0, 20, 1000},
            {"replaced run", FaultyLine::Replace, 1000, 10, 0, 10, 1000},
            {"inserted run", FaultyLine::Insert, 1000, 5, 0, 5, 1000},
            {"wrong rate", FaultyLine::Garbage, 0, 0, 0, 4096, 0},
        };
        for (const Kind kind : {Kind::Counting, Kind::Prbs15}) {
            const char *name = kind == Kind::Counting ? "counting" : "prbs15";
            for (const Row &r : common)
                QTest::addRow("%s: %s", name, r.name)
                    << kind << 8 << 4096 << r.fault << r.at << r.length << r.lost << r.corrupted
                    << r.firstError;
        }
        // The counting pattern repeats every 256 bytes: a lost whole period leaves no trace but
        // the shortfall, found at the end; a longer loss is found for its part past the period.
        // Up to 3/4 of a period a loss is found where it is, up to 1/4 an extra run.
        QTest::newRow("counting: dropped period")
            << Kind::Counting << 8 << 4096 << FaultyLine::Drop << 1000 << 256 << qint64(256)
            << qint64(0) << qint64(4096 - 256);
        // 192 is exactly 3/4 of 256, the longest loss still found at its own offset.
        QTest::newRow("counting: dropped 3/4 period")
            << Kind::Counting << 8 << 4096 << FaultyLine::Drop << 1000 << 192 << qint64(192)
            << qint64(0) << qint64(1000);
        // 63 is the last length below a quarter of the period, 64, so the run is still taken as
        // extra and not as a loss.
        QTest::newRow("counting: duplicated just under 1/4 period")
            << Kind::Counting << 8 << 4096 << FaultyLine::Duplicate << 1000 << 63 << qint64(0)
            << qint64(63) << qint64(1000);
        // The pattern goes on 300 - 256 = 44 places ahead, which shows at once at offset 1000; the
        // other 256 come out only as a shortfall at the end. Together they make the 300.
        QTest::newRow("counting: dropped run longer than the period")
            << Kind::Counting << 8 << 4096 << FaultyLine::Drop << 1000 << 300 << qint64(300)
            << qint64(0) << qint64(1000);
        // The same loss that hides in the counting pattern is found where it is here, because
        // prbs15 repeats only after 32767 characters.
        QTest::newRow("prbs15: dropped 256")
            << Kind::Prbs15 << 8 << 4096 << FaultyLine::Drop << 1000 << 256 << qint64(256)
            << qint64(0) << qint64(1000);
        QTest::newRow("prbs15: dropped 20000")
            << Kind::Prbs15 << 8 << 65536 << FaultyLine::Drop << 30000 << 20000 << qint64(20000)
            << qint64(0) << qint64(30000);
        QTest::newRow("counting 7 bits: flipped byte")
            << Kind::Counting << 7 << 4096 << FaultyLine::Flip << 1000 << 0 << qint64(0)
            << qint64(1) << qint64(1000);
        QTest::newRow("prbs15 7 bits: dropped run")
            << Kind::Prbs15 << 7 << 8192 << FaultyLine::Drop << 5000 << 1000 << qint64(1000)
            << qint64(0) << qint64(5000);
    }
    void countsWhatTheLineDid()
    {
        QFETCH(Kind, kind);
        QFETCH(int, dataBits);
        QFETCH(int, size);
        QFETCH(FaultyLine::Fault, fault);
        QFETCH(int, at);
        QFETCH(int, length);
        QFETCH(qint64, lost);
        QFETCH(qint64, corrupted);
        QFETCH(qint64, firstError);

        const LineTestPattern pattern(kind, dataBits);
        const QByteArray sent = pattern.bytes(0, size);
        FaultyLine line(fault, at, length);
        const QByteArray arrived = line.apply(sent);
        // However the bytes come in, the verdict is the same.
        for (const qsizetype chunk :
             {qsizetype(1), qsizetype(7), qsizetype(4096), arrived.size()}) {
            // A checker adds up what it is fed, so every chunk size needs a new one.
            LineTestChecker checker(pattern);
            // The last piece may be shorter: the 3996 characters left by a dropped run of 100 go
            // in as 570 pieces of 7 and one of 6. The sender counts as done from the first call
            // on, so the checker is told the full size each time.
            for (qsizetype i = 0; i < arrived.size(); i += chunk)
                checker.feed(QByteArrayView(arrived).sliced(i, qMin(chunk, arrived.size() - i)),
                             size);
            // Turns what is still missing into lost characters. Without it the dropped tail and
            // the dropped whole period would not show in the counts.
            checker.finish(size);
            const QByteArray where = QByteArray::number(chunk) + " at a time";
            QVERIFY2(checker.received() == arrived.size(), where);
            QVERIFY2(checker.lost() == lost,
                     where + ": lost " + QByteArray::number(checker.lost()));
            QVERIFY2(checker.corrupted() == corrupted,
                     where + ": corrupted " + QByteArray::number(checker.corrupted()));
            QVERIFY2(checker.firstErrorOffset() == firstError,
                     where + ": first error " + QByteArray::number(checker.firstErrorOffset()));
            // Whatever the fault, the checker has to end level with the sender: 3996 received and
            // 100 lost account for 4096, and so do 4116 received of which 20 were extra.
            QVERIFY2(checker.accounted() == size && checker.inSync(), where);
        }
    }

    // The hex window shows the bytes before the first error and the ones from it on.
    void errorWindow()
    {
        const LineTestPattern pattern;
        const QByteArray sent = pattern.bytes(0, 4096);
        QByteArray arrived = sent;
        // The pattern has 0xe8 at this offset, so 0x99 is an error.
        arrived[1000] = char(0x99);
        LineTestChecker checker(pattern);
        // The first piece ends five bytes from the error on, so the second half of the window has
        // to be filled from the next call.
        checker.feed(QByteArrayView(arrived).first(1005), 4096);
        checker.feed(QByteArrayView(arrived).sliced(1005), 4096);
        checker.finish(4096);
        QCOMPARE(checker.windowErrorIndex(), 16);
        // The window covers offsets 984 to 1015: 16 before the error and 16 from it on.
        QCOMPARE(checker.expectedWindow(), sent.mid(1000 - 16, 32));
        QCOMPARE(checker.receivedWindow(), arrived.mid(1000 - 16, 32));

        LineTestChecker early(pattern);
        early.feed(QByteArrayView(arrived).sliced(3), 4096); // the first three lost
        early.finish(4096);
        QCOMPARE(early.firstErrorOffset(), 0);
        // Nothing arrived before this error, so the window has no leading bytes and starts at the
        // error itself.
        QCOMPARE(early.windowErrorIndex(), 0);
        QCOMPARE(early.receivedWindow(), arrived.mid(3, 16));

        LineTestChecker clean(pattern);
        clean.feed(sent, 4096);
        clean.finish(4096);
        QVERIFY(clean.expectedWindow().isEmpty() && clean.receivedWindow().isEmpty());
    }

    // Bytes cannot come from offsets the sender has not reached: a repeat of the last bytes
    // is extra, not the sign of a loss.
    void repeatedTailIsExtra()
    {
        const LineTestPattern pattern;
        const QByteArray sent = pattern.bytes(0, 100);
        LineTestChecker checker(pattern);
        // By its values alone the repeat of 90 to 99 could also be offsets 346 to 355, after a
        // loss of 246. Only the count of 100 sent rules that out.
        checker.feed(sent + sent.mid(90), 100);
        checker.finish(100);
        QCOMPARE(checker.lost(), 0);
        QCOMPARE(checker.corrupted(), 10);
        // The extra characters begin right after the last one sent, so the offset is one past the
        // end.
        QCOMPARE(checker.firstErrorOffset(), 100);
    }
};

TETRALINE_TEST(TstLineTestChecker);
#include "tst_linetestchecker.moc"
