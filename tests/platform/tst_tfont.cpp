// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/types/tfont.h"

#include <QTest>

// Checks that a TFont turns a negative height into a positive size and back without drift, with
// zero staying zero.
class TstTFont : public QObject
{
    Q_OBJECT
private slots:
    void heightAndSize_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("size");
        // At 72 to 96, 13 gives 9.75, rounded to 10, and 10 gives 13.33, rounded back to 13.
        QTest::newRow("courier") << -13 << 10;
        QTest::newRow("label") << -21 << 16;
        QTest::newRow("default") << 0 << 0;
    }
    void heightAndSize()
    {
        QFETCH(int, height);
        QFETCH(int, size);
        TFont f;
        f.setHeight(height);
        QCOMPARE(f.size(), size);
        TFont g;
        g.setSize(size);
        QCOMPARE(g.height(), height);
    }
};

TETRALINE_TEST(TstTFont);
#include "tst_tfont.moc"
