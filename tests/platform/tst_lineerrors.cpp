// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ptypair.h"
#include "common/testutils.h"
#include "platform/serial/lineerrors.h"

#include <QTest>

// The driver's error counters: none on a pty, changes that survive the counters' wrap.
class TstLineErrors : public QObject
{
    Q_OBJECT

private slots:
    void ptysCountNothing()
    {
        // Checked first, so that the empty result below comes from a working pty and not from a
        // descriptor that never opened. An invalid descriptor, -1, gives the same nullopt.
        PtyPair pty;
        QVERIFY(pty.isValid());
        QCOMPARE(readLineErrors(pty.masterFd()), std::nullopt);
        QCOMPARE(readLineErrors(-1), std::nullopt);
    }

    void changes()
    {
        // Unsigned subtraction carries the last counter over its wrap: 1 - 0xffffffff is 2 modulo
        // 2^32, just as 5 - 2 gives 3 for the second.
        const LineErrorCounts before{1, 2, 3, 4, 0xffffffffu};
        const LineErrorCounts after{1, 5, 3, 6, 1};
        const LineErrorCounts change{0, 3, 0, 2, 2};
        QCOMPARE(lineErrorChange(before, after), change);
        QCOMPARE(lineErrorChange(std::optional(before), std::optional(after)),
                 std::optional(change));
        // Without an earlier reading there is no change to report, rather than a change counted
        // from zero.
        QCOMPARE(lineErrorChange(std::nullopt, std::optional(after)), std::nullopt);

        const QVariantMap map = lineErrorMap(change);
        // QVariantMap sorts its keys, so this list has to be alphabetical, not in field order.
        QCOMPARE(map.keys(), QStringList({"brk", "buf_overrun", "frame", "overrun", "parity"}));
        QCOMPARE(map.value("overrun").toUInt(), 3u);
        QCOMPARE(map.value("buf_overrun").toUInt(), 2u);
        QVERIFY(lineErrorMap(std::nullopt).isEmpty());
    }
};

TETRALINE_TEST(TstLineErrors);
#include "tst_lineerrors.moc"
