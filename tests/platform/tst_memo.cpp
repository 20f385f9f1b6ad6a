// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/memo.h"

#include <QTest>

// Checks how a memo splits its text into a list of lines, and that the list written back through
// setLines() reads the same.
class TstMemo : public QObject
{
    Q_OBJECT
private slots:
    void linesAsAStringList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        // Empty text is no lines at all, not one empty line.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one") << "abc" << QStringList{"abc"};
        QTest::newRow("trailing break adds none") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("empty line kept") << "a\n\nb" << QStringList{"a", "", "b"};
        // A break ends a line and does not open another: the first ends "a", the second ends an
        // empty line, and nothing follows.
        QTest::newRow("two trailing breaks") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("no-break space kept")
            << QStringLiteral("a\u00a0b") << QStringList{"a\u00a0b"};
    }
    void linesAsAStringList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        TMemo memo;
        // The text goes in whole, so the splitting is done by Lines() alone.
        memo.setPlainText(typed);
        QCOMPARE(memo.Lines(), lines);
        // Written back, the lines read the same.
        memo.setLines(lines);
        QCOMPARE(memo.Lines(), lines);
    }
};

TETRALINE_TEST(TstMemo);
#include "tst_memo.moc"
