// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "traffic/ratemeter.h"

#include <QTest>

// The meter is given its times along with the totals and has no clock of its own, so the tests
// need not wait. The expected rates are the growth of the total from a base reading to the newest,
// per second. The base is the newest reading at least one window old, or the oldest one while none
// is that old.
class TstRateMeter : public QObject
{
    Q_OBJECT
private slots:
    // Readings as (ms, total) pairs, in order.
    void rate_data()
    {
        QTest::addColumn<QList<qint64>>("ms");
        QTest::addColumn<QList<qint64>>("totals");
        QTest::addColumn<qint64>("rate");
        QTest::newRow("no reading") << QList<qint64>{} << QList<qint64>{} << qint64(0);
        QTest::newRow("one reading") << QList<qint64>{0} << QList<qint64>{500} << qint64(0);
        // No time has passed between the two readings, so there is nothing to divide by and the
        // rate is 0.
        QTest::newRow("same instant") << QList<qint64>{7, 7} << QList<qint64>{0, 9} << qint64(0);
        // Within the first second the rate is over what has been seen.
        QTest::newRow("first quarter second")
            << QList<qint64>{0, 250} << QList<qint64>{0, 500} << qint64(2000);
        // The newest reading is at 2000 ms and the base at 1000 ms: 1000 bytes in 1000 ms.
        QTest::newRow("steady 1000 B/s")
            << QList<qint64>{0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000}
            << QList<qint64>{0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000} << qint64(1000);
        // Only the last second counts: the burst before it is gone.
        QTest::newRow("burst then quiet")
            << QList<qint64>{0, 250, 500, 750, 1000, 1250, 1500}
            << QList<qint64>{0, 9000, 9000, 9000, 9000, 9000, 9000} << qint64(0);
        // The base is the reading at 250 ms with total 0, exactly one second before the newest, so
        // the full 3000 bytes count.
        QTest::newRow("burst still inside the second")
            << QList<qint64>{0, 250, 500, 750, 1000, 1250}
            << QList<qint64>{0, 0, 3000, 3000, 3000, 3000} << qint64(3000);
        // A late tick: the base is the newest reading at least a second old.
        QTest::newRow("jittered ticks")
            << QList<qint64>{0, 300, 600, 900, 1200, 1500}
            << QList<qint64>{0, 300, 600, 900, 1200, 1500} << qint64(1000);
        // The base is 5000 ms old: (10100 - 100) bytes over 5 s make 2000. Dividing by the window
        // instead of the real distance would give 10000.
        QTest::newRow("timer stalled for seconds")
            << QList<qint64>{0, 250, 5250} << QList<qint64>{0, 100, 10100} << qint64(2000);
        // The total fell from 800 to 0. The rate is held at 0 and does not go negative.
        QTest::newRow("counter started again")
            << QList<qint64>{0, 250} << QList<qint64>{800, 0} << qint64(0);
    }
    void rate()
    {
        QFETCH(QList<qint64>, ms);
        QFETCH(QList<qint64>, totals);
        QFETCH(qint64, rate);
        RateMeter meter;
        for (qsizetype i = 0; i < ms.size(); ++i)
            meter.add(ms.at(i), totals.at(i));
        QCOMPARE(meter.rate(), rate);
    }

    // After the reset one reading is again too few. The last check is 100 bytes in 500 ms, so 200;
    // had the reading at 0 ms survived, it would be the base and give 1100 bytes in 1100 ms, so
    // 1000.
    void resetForgets()
    {
        RateMeter meter;
        meter.add(0, 0);
        meter.add(500, 1000);
        QCOMPARE(meter.rate(), 2000);
        meter.reset();
        QCOMPARE(meter.rate(), 0);
        meter.add(600, 1000);
        QCOMPARE(meter.rate(), 0);
        meter.add(1100, 1100);
        QCOMPARE(meter.rate(), 200);
    }

    void otherWindow()
    {
        RateMeter meter(200);
        // The total is 0 up to 800 ms and 50 from 900 ms on. At 1000 ms the base is the reading at
        // 800 ms; with a window of one second it would be the one at 0 ms and the rate 50.
        for (qint64 ms = 0; ms <= 1000; ms += 100)
            meter.add(ms, ms < 900 ? 0 : 50);
        QCOMPARE(meter.rate(), 250); // 50 bytes within the last 200 ms
    }
};

TETRALINE_TEST(TstRateMeter);
#include "tst_ratemeter.moc"
