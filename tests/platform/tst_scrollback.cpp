// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/linebreakcases.h"
#include "common/testutils.h"
#include "platform/textview/linestore.h"
#include "platform/textview/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <memory>

using testutils::numberedLine;

namespace {

constexpr qint64 kChunk = 64 * 1024;

} // namespace

class TstScrollback : public QObject
{
    Q_OBJECT
private slots:
    // Lines of every size against a budget of four chunks: the store lets go of whole
    // chunks of text or of line starts, keeps whole lines only and numbers them from the
    // oldest kept.
    void storeDropsWholeChunks_data()
    {
        QTest::addColumn<int>("lineBytes");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty lines") << 0 << 100000;
        QTest::newRow("short lines") << 61 << 20000;
        QTest::newRow("lines across chunks") << 50000 << 40;
        QTest::newRow("lines longer than a chunk") << 150000 << 12;
    }
    void storeDropsWholeChunks()
    {
        QFETCH(int, lineBytes);
        QFETCH(int, lines);
        LineStore store;
        store.setByteBudget(4 * kChunk);
        QList<QByteArray> appended;
        for (int i = 0; i < lines; ++i) {
            appended << numberedLine(i, lineBytes);
            store.append(appended.last());
            QCOMPARE(store.droppedLines() + store.lineCount(), i + 1);
        }
        QVERIFY(store.droppedLines() > 0);
        // The chunk being written, at most one more under a line that started before it,
        // and one kept to write into next.
        QVERIFY(store.capacityBytes() <= quint64(4 * kChunk + 2 * kChunk + lineBytes) + 32768);
        const qsizetype first = store.droppedLines();
        quint64 bytes = 0;
        for (qsizetype i = 0; i < store.lineCount(); ++i) {
            QCOMPARE(store.line(i), appended[first + i]);
            bytes += quint64(appended[first + i].size());
        }
        QCOMPARE(store.byteCount(), bytes);
        QCOMPARE(store.maxLineLength(), lineBytes);
        QCOMPARE(store.line(store.lineCount()), QByteArray());
    }

    // The newest line is never cut, however long; it goes once a newer one starts.
    void storeKeepsNewestLineWhole()
    {
        LineStore store;
        store.setByteBudget(2 * kChunk);
        store.append(QByteArrayView("first"));
        const QByteArray huge(5 * kChunk + 7, 'h');
        store.append(huge);
        QCOMPARE(store.lineCount(), 2);
        QCOMPARE(store.line(1), huge);
        store.append(QByteArrayView("next"));
        QCOMPARE(store.droppedLines(), 2);
        QCOMPARE(store.lineCount(), 1);
        QCOMPARE(store.line(0), QByteArray("next"));
        QCOMPARE(store.maxLineLength(), 4);
        QVERIFY(store.capacityBytes() <= quint64(3 * kChunk) + 32768);

        store.clear();
        QCOMPARE(store.droppedLines(), 0);
        QCOMPARE(store.capacityBytes(), 0u);
    }

    // Below its budget a view keeps everything; past it the property tells what went, a note
    // at the top says so, and `Lines` is what is kept.
    void viewBudgetAndNote()
    {
        TTextView view;
        QCOMPARE(view.property("ScrollbackBytes").toLongLong(), TTextView::kDefaultScrollback);
        QVERIFY(!view.metaObject()
                     ->property(view.metaObject()->indexOfProperty("DroppedLines"))
                     .isWritable());
        QList<QByteArray> appended;
        for (int i = 0; i < 5000; ++i) {
            appended << numberedLine(i, 100);
            view.appendBytes(appended.last());
        }
        QCOMPARE(view.DroppedLines(), 0);
        QVERIFY(view.droppedNote().isEmpty());

        QVERIFY(view.setProperty("ScrollbackBytes", qint64(3 * kChunk)));
        QCOMPARE(view.ScrollbackBytes(), 3 * kChunk);
        const qint64 dropped = view.property("DroppedLines").toLongLong();
        QVERIFY(dropped > 0);
        QVERIFY(view.droppedNote().startsWith(QString::number(dropped) +
                                              QStringLiteral(" earlier lines dropped")));
        QVERIFY(view.droppedNote().contains(QStringLiteral("a capture keeps everything")));
        QStringList kept;
        for (qsizetype i = dropped; i < appended.size(); ++i)
            kept << QString::fromLatin1(appended[i]);
        QCOMPARE(view.Lines(), kept);
        QCOMPARE(view.lineCount(), kept.size());

        view.clear();
        QCOMPARE(view.DroppedLines(), 0);
        QCOMPARE(view.ScrollbackBytes(), 3 * kChunk);
    }

    // The note takes the top row: the first kept line shows below it.
    void noteShowsAtTop()
    {
        TTextView view;
        view.resize(400, 200);
        view.setScrollbackBytes(2 * kChunk);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 3000; ++i)
            view.appendBytes(numberedLine(i, 100));
        QVERIFY(view.DroppedLines() > 0);
        QScrollBar *bar = view.verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0 && bar->value() == bar->maximum(), 10000);
        bar->setValue(0);
        const int h = view.fontMetrics().lineSpacing();
        QCOMPARE(view.positionAt({5, 2 + h / 2}), TTextView::Position{});
        QCOMPARE(view.positionAt({5, 2 + h + h / 2}).line, 0);
        QCOMPARE(view.positionAt({5, 2 + 2 * h + h / 2}).line, 1);
        // Scrolled to the top, the view stays there while lines go on being dropped.
        const QString firstKept = view.Lines().constFirst();
        for (int i = 0; i < 3000; ++i)
            view.appendBytes(numberedLine(i, 100));
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 10000);
        QVERIFY(view.Lines().constFirst() != firstKept);
    }

    // A selection keeps its text while lines before it go; where it reached into dropped
    // lines it starts at the first kept one.
    void selectionAcrossTheCut()
    {
        TTextView view;
        view.setScrollbackBytes(4 * kChunk);
        QList<QByteArray> appended;
        const auto add = [&](int n) {
            for (int i = 0; i < n; ++i) {
                appended << numberedLine(appended.size(), 100);
                view.appendBytes(appended.last());
            }
        };
        add(1000);
        QCOMPARE(view.DroppedLines(), 0);
        view.setSelection({900, 3}, {950, 10});
        add(1000); // drops lines, not yet the selected ones
        qint64 dropped = view.DroppedLines();
        QVERIFY(dropped > 0 && dropped < 900);
        QCOMPARE(view.selectionStart(), (TTextView::Position{900 - dropped, 3}));
        QByteArray expected = appended[900].mid(3);
        for (int i = 901; i < 950; ++i)
            expected += '\n' + appended[i];
        expected += '\n' + appended[950].left(10);
        QCOMPARE(view.selectedText(), QString::fromLatin1(expected));

        view.setSelection({900 - dropped, 3}, {qsizetype(appended.size() - dropped - 1), 4});
        add(1000); // now the start is gone
        dropped = view.DroppedLines();
        QVERIFY(dropped > 900);
        QCOMPARE(view.selectionStart(), TTextView::Position{});
        expected = appended[dropped];
        for (qsizetype i = dropped + 1; i < 1999; ++i)
            expected += '\n' + appended[i];
        expected += '\n' + appended[1999].left(4);
        QCOMPARE(view.selectedText(), QString::fromLatin1(expected));
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(expected));
    }
};

TETRALINE_TEST(TstScrollback);
#include "tst_scrollback.moc"
