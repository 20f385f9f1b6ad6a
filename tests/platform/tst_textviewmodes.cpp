// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/shownview.h"
#include "common/testutils.h"
#include "platform/textview/textview.h"

#include <QScrollBar>
#include <QTest>
#include <memory>

using testutils::shownView;

namespace {

// Feeds byte chunks to a TTextView in the order reads would bring them and compares what the view
// then holds or shows with expected lines. The split tests push chunks through receive() and read
// Lines(). The hex tests switch the display and read it back by selecting everything, since
// Lines() goes on giving the text lines in hex view. Tests that grab pixels or read the scroll bar
// put the view on screen with shownView(). The borders between chunks matter as much as the bytes,
// because a CR LF pair may be torn between two of them.
void receive(TTextView &view, const QList<QByteArray> &chunks, const QByteArray &stamp = {})
{
    // The stamp goes along with each chunk, yet a line takes it just once, where it begins: "a",
    // "b" and "c" sent with "@ " give the single line "@ abc".
    for (const QByteArray &chunk : chunks)
        view.appendSplit(chunk, stamp);
}

QString selectedAll(TTextView &view)
{
    // This replaces the view's selection, so a test that needs a smaller range has to set it after
    // this call.
    view.selectAll();
    return view.selectedText();
}

} // namespace

// Each _data slot fills the table for the slot it is named after, and Qt Test runs that slot once
// per row, so every row starts with new views.
class TstTextViewModes : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("stamped");
        QTest::newRow("one char a chunk") << QList<QByteArray>{"a", "b", "c", "\r", "\n", "d"}
                                          << QStringList{"abc", "d"} << QStringList{"@ abc", "@ d"};
        QTest::newRow("crlf in one chunk")
            << QList<QByteArray>{"one\r\ntwo\r\n"} << QStringList{"one", "two"}
            << QStringList{"@ one", "@ two"};
        // The CR closes "one" at the end of the first chunk. The LF that opens the next chunk
        // belongs to the same break and must not add an empty line.
        QTest::newRow("crlf split across chunks")
            << QList<QByteArray>{"one\r", "\ntwo\r", "\n"} << QStringList{"one", "two"}
            << QStringList{"@ one", "@ two"};
        QTest::newRow("lone cr") << QList<QByteArray>{"a\rb\r", "c"} << QStringList{"a", "b", "c"}
                                 << QStringList{"@ a", "@ b", "@ c"};
        QTest::newRow("lone lf") << QList<QByteArray>{"a\nb\n"} << QStringList{"a", "b"}
                                 << QStringList{"@ a", "@ b"};
        // Only CR followed by LF is one break. In the reverse order each ends a line of its own,
        // which leaves an empty line between "a" and "b".
        QTest::newRow("lf cr is two breaks")
            << QList<QByteArray>{"a\n\rb"} << QStringList{"a", "", "b"}
            << QStringList{"@ a", "@ ", "@ b"};
        QTest::newRow("empty lines")
            << QList<QByteArray>{"\n", "\r\n", "\r", "\r"} << QStringList{"", "", "", ""}
            << QStringList{"@ ", "@ ", "@ ", "@ "};
        // An empty chunk between CR and LF must not make the view forget the CR, or the LF would
        // count as a second break. Nor does an empty chunk start a line.
        QTest::newRow("empty chunks") << QList<QByteArray>{"", "a", "", "\r", "", "\n", ""}
                                      << QStringList{"a"} << QStringList{"@ a"};
        QTest::newRow("nothing") << QList<QByteArray>{"", ""} << QStringList{} << QStringList{};
        // The explicit length is needed because the literal starts with a NUL, where a plain C
        // string would end. The escape sequence is also torn between two chunks and has to come
        // out whole.
        QTest::newRow("control bytes kept")
            << QList<QByteArray>{QByteArray("\0\x1b[", 3), "1m\r\n"}
            << QStringList{QString::fromLatin1("\0\x1b[1m", 5)}
            << QStringList{QStringLiteral("@ ") + QString::fromLatin1("\0\x1b[1m", 5)};
    }
    void splitLines()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, stamped);
        TTextView plain;
        plain.setSplitAtLineEnds(true);
        receive(plain, chunks);
        QCOMPARE(plain.Lines(), lines);
        // The same chunks go in again with a stamp, so a stamp that changed where lines break
        // would show up as a different list.
        TTextView stampedView;
        stampedView.setSplitAtLineEnds(true);
        receive(stampedView, chunks, "@ ");
        QCOMPARE(stampedView.Lines(), stamped);
    }

    // Switching on starts afresh at the next byte; lines before stay as they came.
    void splitSwitchedOnAndOff()
    {
        TTextView view;
        view.appendBytes("old");
        view.setSplitAtLineEnds(true);
        receive(view, {"a", "b\r"});
        view.setSplitAtLineEnds(false);
        // The CR before this was taken in split mode. With the mode off, the LF is no longer
        // paired with it and yields an empty line before "c".
        view.appendBytes("\nc");
        QCOMPARE(view.Lines(), (QStringList{"old", "ab", "", "c"}));
        view.clear();
        view.setSplitAtLineEnds(true);
        receive(view, {"x", "y"});
        QCOMPARE(view.Lines(), QStringList{"xy"});
    }

    // A stream without line ends still becomes lines of a bounded length.
    void endlessLineWraps()
    {
        TTextView view;
        view.setSplitAtLineEnds(true);
        const QByteArray piece(1000, 'x');
        for (int i = 0; i < 200; ++i)
            view.appendSplit(piece, {});
        const QStringList lines = view.Lines();
        // The cut between wrapped lines must neither lose nor add a character: 200 pieces of 1000
        // make 200000.
        QCOMPARE(lines.join(QString()).size(), 200 * 1000);
        // A full line holds 65536 characters. Three of them take 196608, and the remaining 3392
        // make the fourth.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0].size(), 1 << 16);
    }

    void hexRows_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("rows");
        // The text column starts at column 60 in every row. Here the offset and its gap take 10
        // and "41 42" takes 5, so 45 blanks follow. A full row takes 58 and needs just two.
        QTest::newRow("short") << false << QList<QByteArray>{"AB"}
                               << QStringList{"00000000  41 42" + QString(45, u' ') + "AB"};
        // Rows ignore chunk borders: 7, 7, 4 and 1 bytes make 19, so 16 fill the first row and 3
        // go to the row at offset 10 hex.
        QTest::newRow("across chunks and a full row")
            << false << QList<QByteArray>{"0123456", "789ab\r\n", "cdef", "g"}
            << QStringList{
                   "00000000  30 31 32 33 34 35 36 37  38 39 61 62 0D 0A 63 64  0123456789ab..cd",
                   "00000010  65 66 67" + QString(42, u' ') + "efg"};
        QTest::newRow("line ends inside a read")
            << false << QList<QByteArray>{"a\rb\nc\r\n\n\r", "\nd"}
            << QStringList{"00000000  61 0D 62 0A 63 0D 0A 0A  0D 0A 64" + QString(17, u' ') +
                           "a.b.c.....d"};
        QTest::newRow("split, crlf torn across reads")
            << true << QList<QByteArray>{"one\r", "\ntwo\r", "x\n", "", "\r\n"}
            << QStringList{"00000000  6F 6E 65 0D 0A 74 77 6F  0D 78 0A 0D 0A" + QString(11, u' ') +
                           "one..two.x..."};
        // Bytes 00, 7F and FF have no glyph to show and become dots, while the blank stays a
        // blank.
        QTest::newRow("control and high bytes")
            << false << QList<QByteArray>{QByteArray("\0\x7f\xff ", 4)}
            << QStringList{"00000000  00 7F FF 20" + QString(39, u' ') + "... "};
        QTest::newRow("empty chunks") << false << QList<QByteArray>{"", ""} << QStringList{};
    }
    // The bytes as they came, the breaks between lines included.
    void hexRows()
    {
        QFETCH(bool, split);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, rows);
        auto view = shownView({480, 200});
        view->setSplitAtLineEnds(split);
        for (const QByteArray &chunk : chunks) {
            if (split)
                view->appendSplit(chunk, {});
            else
                view->appendBytes(chunk);
        }
        // Taken before the switch, so the comparisons below prove that changing the display leaves
        // the stored lines alone.
        const QStringList lines = view->Lines();
        view->setHexView(true);
        QCOMPARE(view->Lines(), lines);
        QCOMPARE(selectedAll(*view), rows.join(u'\n'));
        // Back and forth loses nothing, and copy follows what is shown.
        view->setHexView(false);
        QCOMPARE(view->Lines(), lines);
        QCOMPARE(selectedAll(*view), lines.join(u'\n'));
        view->setHexView(true);
        QCOMPARE(selectedAll(*view), rows.join(u'\n'));
    }

    void hexSelectionAndGrowingRow()
    {
        auto view = shownView({480, 200});
        view->setHexView(true);
        view->appendBytes("Hello");
        // Positions are row and column, with the end left out. Columns 10 to 14 hold the first two
        // bytes, "H" and "e", in hex.
        view->setSelection({0, 10}, {0, 15});
        QCOMPARE(view->selectedText(), QStringLiteral("48 65"));
        // The newest row fills up as bytes arrive; what it shows follows.
        const auto blank = [&] {
            const QImage image = view->viewport()->grab().toImage();
            // Counts the pixels in the top 16 pixel rows that match the one at (1, 1), which
            // stands for the background. More text means a smaller count.
            return testutils::countPixels(image, image.pixel(1, 1), {0, 0, image.width(), 16});
        };
        // Waits until the first text is painted. A count taken from an empty view would let the
        // later comparison pass for the wrong reason.
        QTRY_VERIFY(blank() < view->viewport()->width() * 16);
        const int before = blank();
        view->appendBytes(", world!");
        QTRY_VERIFY(blank() < before);
        view->selectAll();
        QVERIFY(view->selectedText().endsWith(QStringLiteral("Hello, world!")));
    }

    // After the scrollback cut the offsets go on counting from the first byte received.
    void hexOffsetsPastTheCut()
    {
        TTextView view;
        view.setScrollbackBytes(1);
        const QByteArray line(1000, 'z');
        for (int i = 0; i < 300; ++i)
            view.appendBytes(line);
        QVERIFY(view.DroppedLines() > 0);
        view.setHexView(true);
        view.setSelection({0, 0}, {0, 8});
        // Each append made one line of 1000 bytes, so the first offset shown, read as hex, must be
        // the number of dropped lines times 1000.
        QCOMPARE(view.selectedText().toULongLong(nullptr, 16), quint64(view.DroppedLines()) * 1000);
        view.selectAll();
        // Rounding up counts a partly filled last row. This holds because the first row starts at
        // the first byte kept, even when its offset is no multiple of 16.
        QCOMPARE(view.selectedText().count(u'\n') + 1,
                 (qsizetype(view.store().byteCount()) + 15) / 16);
    }

    // While paused every byte is kept and the view does not move; unpaused it catches up.
    void pauseKeepsEveryByte()
    {
        auto paused = shownView({480, 200});
        TTextView reference;
        paused->setSplitAtLineEnds(true);
        reference.setSplitAtLineEnds(true);
        const auto feed = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                // Every third chunk ends in CR LF and the others in CR alone, so both kinds of
                // line end pass through the paused view.
                const QByteArray chunk = QByteArray::number(i) + (i % 3 ? "\r" : "\r\n");
                paused->appendSplit(chunk, "@ ");
                reference.appendSplit(chunk, "@ ");
            }
        };
        feed(0, 5);
        // Five lines fit into the view, so there is nothing to scroll. Any later growth of this
        // range while paused would mean the display had moved.
        QTRY_COMPARE(paused->verticalScrollBar()->maximum(), 0);
        paused->setPaused(true);
        feed(5, 500);
        // The mark shows at a frame, and the lines stay where they were.
        const QRgb mark = paused->palette().color(QPalette::Highlight).rgb();
        // Nothing is selected in this test, so pixels in the highlight colour can come just from
        // the pause mark.
        QTRY_VERIFY(testutils::countPixels(paused->viewport()->grab().toImage(), mark,
                                           paused->viewport()->rect()) > 0);
        QCOMPARE(paused->verticalScrollBar()->maximum(), 0);
        QCOMPARE(paused->verticalScrollBar()->value(), 0);
        QVERIFY(paused->pausedBytes() > 0);
        QVERIFY(paused->pausedNote().contains(QString::number(paused->pausedBytes())));
        // The lines are already complete while the display stands still, so pausing delays the
        // showing and not the storing.
        QCOMPARE(paused->Lines(), reference.Lines());
        paused->setPaused(false);
        QTRY_VERIFY(paused->verticalScrollBar()->maximum() > 400);
        // On leaving the pause the view goes to the newest line instead of staying at the top.
        QCOMPARE(paused->verticalScrollBar()->value(), paused->verticalScrollBar()->maximum());
        QCOMPARE(paused->Lines(), reference.Lines());
        QCOMPARE(paused->pausedBytes(), 0);
    }

    void defaults()
    {
        // All three modes are off in a new view, so a test that needs one has to switch it on
        // itself.
        TTextView view;
        QCOMPARE(view.property("HexView").toBool(), false);
        QCOMPARE(view.property("SplitAtLineEnds").toBool(), false);
        QCOMPARE(view.property("Paused").toBool(), false);
    }
};

TETRALINE_TEST(TstTextViewModes);
#include "tst_textviewmodes.moc"
