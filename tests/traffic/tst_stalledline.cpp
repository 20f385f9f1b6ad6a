// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/memo.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The sum of the values of log lines matching `pattern` (one capture: a count).
qint64 sumOf(const QStringList &log, const QRegularExpression &pattern)
{
    // Lines that do not match add nothing, so an empty log sums to 0.
    qint64 sum = 0;
    for (const QString &line : log) {
        const QRegularExpressionMatch m = pattern.match(line);
        if (m.hasMatch())
            sum += m.captured(1).toLongLong();
    }
    return sum;
}

} // namespace

// A line whose far end never reads: sending to it must not stop the window or the others.
class TstStalledLine : public QObject
{
    Q_OBJECT

private slots:
    void stalledLineBlocksNothing()
    {
        constexpr int kLimitMs = 3000;
        constexpr int kBytesPerTick = 8000;
        LineFactoryGuard<WrappedLine> guard;
        guard.setup = [](WrappedLine &l) { l.pins = QSerialPort::ClearToSendSignal; };
        AppFixture app;
        OpenLine stalled(ConnectionId::A);
        OpenLine receiving(ConnectionId::B);
        QVERIFY(stalled.ok() && receiving.ok());
        const Connection &a = con(ConnectionId::A);
        const Connection &b = con(ConnectionId::B);
        // The same limit is written into the discard message expected below and is the lower bound
        // for when that message may appear.
        a.Serial->SynSer()->setDeadlockTimeout(kLimitMs);
        a.SendMemo->setLines({QString(kBytesPerTick, QLatin1Char('x'))});
        const int index = a.SendInterval->findText(QStringLiteral("100"));
        a.SendInterval->setItemIndex(index);
        // Setting the index from code does not count as a user's choice in Qt, so the signal is
        // emitted by hand to run the interval's handler.
        emit a.SendInterval->activated(index);

        // The window's own pulse, and a device talking to B all along.
        QElapsedTimer sinceBeat;
        qint64 longestGap = 0;
        QTimer beat;
        beat.setInterval(20);
        // restart() returns the milliseconds since the previous beat, so any time the event loop
        // stands still shows up as one long gap.
        connect(&beat, &QTimer::timeout, this,
                [&] { longestGap = qMax(longestGap, sinceBeat.restart()); });
        QByteArray toB;
        QTimer talk;
        talk.setInterval(50);
        connect(&talk, &QTimer::timeout, this, [&] {
            // Each piece carries the offset at which it starts: b0, b2, b4, b6, b8, b10, b13 and
            // so on. A lost, repeated or reordered piece therefore changes the text, and only
            // pieces that were really written are expected at B.
            const QByteArray piece = "b" + QByteArray::number(toB.size());
            if (receiving.pty.write(piece))
                toB += piece;
        });
        const auto receivedByB = [&] { return b.Term->Lines().join(QString()).toLatin1(); };

        const QRegularExpression discardLine(
            QStringLiteral("^Discarded (\\d+) bytes to A: the line did not take them within %1 ms$")
                .arg(kLimitMs));
        QElapsedTimer sinceStart;
        sinceStart.start();
        sinceBeat.start();
        beat.start();
        talk.start();
        a.SendStrings->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(!app.newLogLines().filter(discardLine).isEmpty(), 30000);
        // The clock started before sending did, so a discard seen sooner than the limit would mean
        // the line was given up too early.
        QVERIFY(sinceStart.elapsed() >= kLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(receivedByB().size() > 100, 5000);
        a.SendStrings->setChecked(false);
        // The talker stops first so that toB no longer grows while B catches up with it.
        talk.stop();
        QTRY_COMPARE_WITH_TIMEOUT(receivedByB(), toB, 5000);
        beat.stop();
        qInfo("longest gap of a 20 ms UI timer while A was stalled: %lld ms", longestGap);
        // A window that waited for A's line would show a gap near the full 3000 ms; half of that
        // leaves room for a slow machine.
        QVERIFY2(longestGap < kLimitMs / 2, qPrintable(QString::number(longestGap)));

        // Every byte offered is either reported written, and then read here, or discarded.
        const QRegularExpression writeCount(QStringLiteral("^WriteCount : (\\d+)$"));
        const QRegularExpression tickLine(QStringLiteral("^Modem Status A :16$"));
        QByteArray atDevice;
        // Each retry reads more from the far end, which makes room for bytes still under way, and
        // sums the log afresh. With three ticks, 24000 bytes were offered, and the written and
        // discarded counts must add up to exactly that.
        const auto ledgerCloses = [&] {
            atDevice += stalled.pty.readAll(10);
            const QStringList log = app.newLogLines();
            const qint64 offered = qint64(log.filter(tickLine).size()) * kBytesPerTick;
            const qint64 written = sumOf(log, writeCount);
            return written == atDevice.size() && offered == written + sumOf(log, discardLine);
        };
        QTRY_VERIFY_WITH_TIMEOUT(ledgerCloses(), 20000);
        QCOMPARE(atDevice, QByteArray(atDevice.size(), 'x'));
    }
};

TETRALINE_TEST(TstStalledLine);
#include "tst_stalledline.moc"
