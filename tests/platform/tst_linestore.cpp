// SPDX-License-Identifier: GPL-3.0-or-later
// The line store on its own: Qt Core only, no widgets.
#include "common/linebreakcases.h"
#include "platform/textview/linestore.h"

#include <QTest>

using testutils::numberedLine;

namespace {

// Decodes each line as Latin-1, so every byte becomes the one character of the same value and high
// bytes can be compared with the string rows directly.
QStringList linesOf(const LineStore &store)
{
    QStringList lines;
    for (qsizetype i = 0; i < store.lineCount(); ++i)
        lines << QString::fromLatin1(store.line(i));
    return lines;
}

} // namespace

// Each shared row is appended to two stores, once as bytes and once as text, and both must give
// the same lines, counts and raw bytes.
class TstLineStore : public QObject
{
    Q_OBJECT
private slots:
    void lines_data() { testutils::addLineBreakRows(); }
    void lines()
    {
        QFETCH(QList<QByteArray>, appends);
        QFETCH(QStringList, lines);
        LineStore bytes;
        LineStore text;
        for (const QByteArray &a : appends) {
            bytes.append(QByteArrayView(a));
            text.append(QStringView(QString::fromLatin1(a)));
        }
        QCOMPARE(linesOf(bytes), lines);
        QCOMPARE(bytes.lineCount(), lines.size());
        QCOMPARE(linesOf(text), lines);
        QCOMPARE(text.lineCount(), lines.size());
        // The run of kept bytes is what came, breaks and all, from either kind of append.
        const QByteArray all = appends.join();
        for (const LineStore *store : {&bytes, &text}) {
            QByteArray run;
            // Asks for one byte more than was appended: the copy has to stop at the end of the
            // kept bytes, and a stray extra byte would show in the comparison.
            store->copyBytes(0, all.size() + 1, run);
            QCOMPARE(run, all);
            QCOMPARE(store->byteCount(), quint64(all.size()));
        }
    }

    void textBeyondLatin1()
    {
        LineStore store;
        // The euro sign, the surrogate pair and the lone surrogate at the end each become one '?',
        // while U+2029 and U+2028 break the line.
        store.append(QStringView(u"a\u20acb\u2029c\u2028d\U0001F600e\xD800"));
        QCOMPARE(linesOf(store), (QStringList{"a?b", "c", "d?e?"}));
    }

    // Lines that straddle text chunks and many line-start chunks come back whole.
    void storeAcrossChunks()
    {
        LineStore store;
        QList<QByteArray> expected;
        for (int i = 0; i < 9000; ++i) {
            // Sizes run from 0 to 96 and start over, so empty lines are covered and line starts
            // fall at ever different places in the text chunks.
            expected << numberedLine(i, i % 97);
            store.append(expected.last());
        }
        expected << QByteArray(200000, 'q');
        store.append(expected.last());
        expected << "tail";
        store.append(QStringView(u"tail"));
        QCOMPARE(store.lineCount(), expected.size());
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(store.lineLength(i), expected[i].size());
            QCOMPARE(store.line(i), expected[i]);
            bytes += expected[i].size();
        }
        // These appends hold no break characters, so the count is the plain sum of the line
        // lengths: the line end made by an append adds nothing.
        QCOMPARE(store.byteCount(), quint64(bytes));
        QCOMPARE(store.maxLineLength(), 200000);
        QByteArray part;
        store.copyLine(9000, 65530, 10, part);
        QCOMPARE(part, QByteArray(10, 'q'));
        store.clear();
        QCOMPARE(store.lineCount(), 0);
        // Clearing gives the memory back too, not just the lines.
        QCOMPARE(store.capacityBytes(), 0u);
    }
};

QTEST_GUILESS_MAIN(TstLineStore)
#include "tst_linestore.moc"
