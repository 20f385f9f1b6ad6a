// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ptypair.h"
#include "common/ptyrelay.h"
#include "common/testutils.h"
#include "platform/serial/linetestrunner.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Runs the line test from end to end over pseudo-terminals and checks its counters, verdict and
// error text. A rig supplies the two line ends, with a relay between their masters that puts one
// chosen fault into the stream, and a link opened on the slaves. Each run sets the link and the
// amount to send, starts the test and lets the event loop turn until the finished signal arrives;
// the totals are final only then. The expected totals follow from the place and length of the
// fault. Refused starts and the idle timeout are checked without any traffic.
Q_DECLARE_METATYPE(FaultyLine::Fault)

namespace {

// An upper limit in milliseconds, not a delay: the waits return as soon as their condition holds.
constexpr int kEnds = 30000;

// Two ptys joined by a relay in this process: the test sends into the first one's slave and
// receives from the second one's, or, for a loopback, both on one pty whose master echoes.
struct Rig
{
    explicit Rig(bool loopback, FaultyLine line = FaultyLine())
    {
        // For a loopback `b` stays null, so `to` below is `a` itself: the relay reads and writes
        // the same master, and both paths in the settings are equal. That equality is what a
        // loopback looks like to the link.
        if (!loopback)
            b = std::make_unique<PtyPair>();
        PtyPair &to = b ? *b : a;
        relay = std::make_unique<PtyRelay>(a.masterFd(), to.masterFd(), line);
        settings.from = a.slavePath();
        settings.to = to.slavePath();
    }
    // The link is tried only once every pty in use is valid. The constructor cannot report a
    // failure, so a test has to check this result before it uses the rig.
    bool open() { return a.isValid() && (!b || b->isValid()) && link.open(settings); }

    PtyPair a;
    std::unique_ptr<PtyPair> b;
    // Declared after the ptys, so it is destroyed before them: it works on their master
    // descriptors, which must stay open as long as it does.
    std::unique_ptr<PtyRelay> relay;
    LineTestSettings settings;
    SerialPortLineTestLink link;
};

} // namespace

// The line test over real ptys: what it counts, how it ends, and what it refuses.
class TstLineTest : public QObject
{
    Q_OBJECT

private slots:
    void overARelay_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<FaultyLine::Fault>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("corrupted");
        // Lost is the dropped run, or for a stall or a lost tail all that was sent from `at` on.
        for (const char *pattern : {"counting", "prbs15"}) {
            QTest::addRow("%s: intact", pattern)
                << pattern << false << FaultyLine::Pass << 0 << 0 << qint64(0);
            QTest::addRow("%s: flipped byte", pattern)
                << pattern << false << FaultyLine::Flip << 40000 << 0 << qint64(1);
            QTest::addRow("%s: dropped run", pattern)
                << pattern << false << FaultyLine::Drop << 30000 << 100 << qint64(0);
            // The 50 repeated characters are counted as corrupted, not as a class of their own,
            // and nothing is lost: 65536 are sent and 65586 received.
            QTest::addRow("%s: duplicated run", pattern)
                << pattern << false << FaultyLine::Duplicate << 20000 << 50 << qint64(50);
            // With 65536 characters sent, 5536 are lost. No later character shows the gap, so it
            // is found only when the test ends.
            QTest::addRow("%s: lost tail", pattern)
                << pattern << false << FaultyLine::DropTail << 60000 << 0 << qint64(0);
            // How much is sent before the test gives up is not known beforehand, so the loss is
            // worked out from Sent() in the test itself.
            QTest::addRow("%s: stall", pattern)
                << pattern << false << FaultyLine::Stall << 10000 << 0 << qint64(0);
            QTest::addRow("%s: loopback", pattern)
                << pattern << true << FaultyLine::Pass << 0 << 0 << qint64(0);
            QTest::addRow("%s: loopback, flipped byte", pattern)
                << pattern << true << FaultyLine::Flip << 5000 << 0 << qint64(1);
        }
    }
    void overARelay()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, loopback);
        QFETCH(FaultyLine::Fault, fault);
        QFETCH(int, at);
        QFETCH(int, length);
        QFETCH(qint64, corrupted);

        Rig rig(loopback, FaultyLine(fault, at, length));
        QVERIFY(rig.open());
        QCOMPARE(rig.link.isLoopback(), loopback);
        LineTest test;
        test.setLink(&rig.link);
        test.setPattern(pattern);
        QCOMPARE(test.Pattern(), pattern);
        const bool stall = fault == FaultyLine::Stall;
        // A stall must come before the sender is done.
        test.setBytes(stall ? 64 * 1024 * 1024 : 65536);
        // The spy has to exist before start(), or an early signal would be missed.
        QSignalSpy finished(&test, &LineTest::finished);
        test.start();
        QVERIFY(test.Running());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kEnds);
        QVERIFY(!test.Running());
        QCOMPARE(finished.size(), 1);
        // Faults and stalls are results, told by the counters and Stalled(); the error text stays
        // empty for them.
        QCOMPARE(test.Error(), QString());

        const bool tail = stall || fault == FaultyLine::DropTail;
        QCOMPARE(test.Stalled(), stall);
        // After a stall the sender may have stopped anywhere, so Sent() is compared with the
        // amount asked for only in the other rows.
        if (!stall)
            QCOMPARE(test.Sent(), test.Bytes());
        const qint64 dropped = fault == FaultyLine::Drop ? length : 0;
        // For a lost tail at 60000 this is 65536 - 60000 = 5536; for the dropped run it is its
        // length, 100.
        QCOMPARE(test.Lost(), tail ? test.Sent() - at : dropped);
        QCOMPARE(test.Corrupted(), corrupted);
        // A dropped or repeated run is placed at the offset where it begins, just like a flipped
        // byte; -1 stands for no error at all.
        QCOMPARE(test.FirstErrorOffset(), fault == FaultyLine::Pass ? -1 : qint64(at));
        // Corrupted characters still count as received, so only losses lower the total and only a
        // repeated run raises it.
        QCOMPARE(test.Received(),
                 test.Sent() - test.Lost() + (fault == FaultyLine::Duplicate ? qint64(length) : 0));
        QCOMPARE(test.passed(), fault == FaultyLine::Pass);
        QVERIFY(test.BytesPerSecond() > 0);
        QCOMPARE(test.lineErrorChange(), std::nullopt); // a pty keeps no counters
    }

    void summaryLine()
    {
        Rig rig(false);
        QVERIFY(rig.open());
        LineTest test;
        test.setLink(&rig.link);
        // The summary takes its names from here, not from the device paths the link was opened
        // with.
        test.setFrom("A");
        test.setTo("B");
        test.setBytes(10000);
        QSignalSpy finished(&test, &LineTest::finished);
        test.start();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kEnds);
        // The measured rate differs from run to run, so the expression fixes the counts and the
        // layout but takes any digits for the rate and its share of the nominal one.
        QVERIFY2(
            QRegularExpression("^Line test A to B: 10000 bytes, 0 lost, 0 corrupted, [0-9]+ B/s "
                               "\\([0-9]+\\.[0-9] % of 115200 baud\\)$")
                .match(test.summary())
                .hasMatch(),
            qPrintable(test.summary()));
        // With the default format a character takes 10 bits on the line: 115200 / 10 = 11520
        // characters a second.
        QCOMPARE(test.nominalBytesPerSecond(), 11520.0);
    }

    // A timed test, and a stop that lets what was sent arrive before the test ends.
    void timedAndStopped()
    {
        Rig rig(false);
        QVERIFY(rig.open());
        LineTest test;
        test.setLink(&rig.link);
        test.setSeconds(0.3);
        QSignalSpy finished(&test, &LineTest::finished);
        test.start();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kEnds);
        QVERIFY(test.passed());
        // Allows 10 ms less than the 0.3 s asked for, so that timer rounding does not fail the
        // test.
        QVERIFY(test.elapsedSeconds() >= 0.29);

        // Zero seconds goes back to ending by amount, and 2^40 bytes is far more than can pass
        // before stop() is called. The same test object and spy are used again, so the second end
        // makes the signal count 2.
        test.setSeconds(0);
        test.setBytes(qint64(1) << 40);
        test.start();
        QTRY_VERIFY_WITH_TIMEOUT(test.Received() > 100000, kEnds);
        test.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kEnds);
        QVERIFY(test.Sent() < test.Bytes());
        // Nothing in flight is thrown away by the stop, and a stopped test still passes although
        // it sent less than it was asked to.
        QCOMPARE(test.Received(), test.Sent());
        QVERIFY(test.passed());
    }

    // The receiving device goes away: the test ends at once and says why.
    void deviceGone()
    {
        Rig rig(false);
        QVERIFY(rig.open());
        LineTest test;
        test.setLink(&rig.link);
        test.setBytes(qint64(1) << 40);
        QSignalSpy finished(&test, &LineTest::finished);
        test.start();
        QTRY_VERIFY_WITH_TIMEOUT(test.Received() > 10000, kEnds);
        // The relay works on this master too, so it has to go before the master is closed. With
        // its master closed, the slave that the link reads from reports a hangup.
        rig.relay.reset();
        rig.b->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kEnds);
        // The message begins with the path of the receiving device, which tells the user which of
        // the two ends failed.
        QVERIFY2(test.Error().startsWith(rig.settings.to), qPrintable(test.Error()));
        QVERIFY(!test.passed() && !test.Stalled());
        QVERIFY(test.summary().endsWith(test.Error()));
    }

    void refusals()
    {
        LineTest test;
        // None of the three refused starts may signal a change of running state, so this spy is
        // checked at the end, after all of them.
        QSignalSpy running(&test, &LineTest::runningChanged);
        test.start();
        QCOMPARE(test.Error(), QString("no line to test"));

        Rig rig(false);
        QVERIFY(rig.open());
        test.setLink(&rig.link);
        test.setBytes(0);
        test.start();
        QCOMPARE(test.Error(), QString("nothing to send"));

        test.setBytes(100);
        test.setPattern("prbs15");
        // An unknown name is ignored and the pattern set before it stays.
        test.setPattern("no such pattern");
        QCOMPARE(test.Pattern(), QString("prbs15"));
        LineFormat format;
        // The prbs15 pattern chosen above does not fit software flow control, so start() refuses
        // the pair. The link and the amount are valid by now, which leaves this as the only
        // reason.
        format.softwareFlow = true;
        test.setLineFormat(format);
        test.start();
        QVERIFY(test.Error().contains("software flow"));
        QVERIFY(running.isEmpty());
        QVERIFY(!test.passed());
    }

    // At slow rates a few characters take longer than the usual wait.
    void idleTimeout()
    {
        LineTest test;
        // At the default 115200 baud eight characters take about 0.7 ms (80 bits), so the fixed
        // wait applies.
        QCOMPARE(test.idleTimeout(), LineTest::kIdleTimeoutMs);
        LineFormat slow;
        // At 10 baud one character of 10 bits takes a whole second.
        slow.baudRate = 10;
        test.setLineFormat(slow);
        QCOMPARE(test.idleTimeout(), 8000); // 8 characters of 10 bits
    }
};

TETRALINE_TEST(TstLineTest);
#include "tst_linetest.moc"
