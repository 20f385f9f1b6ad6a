// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/linebreakcases.h"
#include "common/shownview.h"
#include "common/testutils.h"
#include "platform/textview/textview.h"
#include "platform/widgets/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <memory>

using Pos = TTextView::Position;
using testutils::numberedLine;

using testutils::shownView;

namespace {

// A strip of the viewport's first line.
QRect firstLine(const QImage &image, int lineHeight)
{
    // The 2 extra pixels are the view's top margin, so the strip reaches down to the end of the
    // first text row.
    return {0, 0, image.width(), lineHeight + 2};
}

// Pixels of `color` in the first line.
int pixelsOf(TTextView &view, const QColor &color, int lineHeight)
{
    // grab() paints the viewport afresh into the picture, so a change of colour or text shows
    // without waiting for a paint event.
    const QImage image = view.viewport()->grab().toImage();
    return testutils::countPixels(image, color.rgb(), firstLine(image, lineHeight));
}

} // namespace

// Covers the view as its user meets it: lines in, scrolling, selection, clipboard, menu and
// painting. Scroll range and paint updates lag behind the appends, so tests that depend on them
// wait with a timeout, while Lines() and lineCount() can be read at once.
class TstTextView : public QObject
{
    Q_OBJECT
private slots:
    // Both ways in break lines as the store does, and as the memo the view replaces (which
    // turns a no-break space into a blank, which the view does not).
    void lines_data() { testutils::addLineBreakRows(); }
    void lines()
    {
        QFETCH(QList<QByteArray>, appends);
        QFETCH(QStringList, lines);
        TTextView bytes;
        TTextView text;
        TMemo memo;
        // Stays valid while the memo's document grows, and is moved to the end before each insert.
        QTextCursor end(memo.document());
        for (const QByteArray &a : appends) {
            bytes.appendBytes(a);
            text.appendLine(QString::fromLatin1(a));
            end.movePosition(QTextCursor::End);
            end.insertText(QString::fromLatin1(a) + u'\n');
        }
        QCOMPARE(bytes.Lines(), lines);
        QCOMPARE(bytes.lineCount(), lines.size());
        QCOMPARE(text.Lines(), lines);
        QCOMPARE(text.lineCount(), lines.size());
        // The skip comes after the checks of the two views, so this row still tests them; only the
        // comparison with the memo is left out.
        if (QTest::currentDataTag() == QByteArrayLiteral("high bytes kept"))
            QSKIP("the memo loses the no-break space");
        QCOMPARE(memo.Lines(), lines);
    }

    void textBeyondLatin1()
    {
        TTextView view;
        view.appendLine(QStringLiteral("a\u20acb\u2029c\u2028d"));
        QCOMPARE(view.Lines(), (QStringList{"a?b", "c", "d"}));
        // An entry that contains a break is split like any other text, with CR LF as one break,
        // and an empty entry stays as an empty line.
        view.setLines({"x", "", "y\r\nz"});
        QCOMPARE(view.Lines(), (QStringList{"x", "", "y", "z"}));
        view.setLines({});
        QCOMPARE(view.lineCount(), 0);
    }

    void followsTailOnlyAtBottom()
    {
        auto view = shownView();
        QScrollBar *bar = view->verticalScrollBar();
        for (int i = 0; i < 100; ++i)
            view->appendLine(QString::number(i));
        // Both conditions are needed: at the start value and maximum are both 0, which would pass
        // for being at the bottom.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0 && bar->value() == bar->maximum(), 10000);

        bar->setValue(10); // the user scrolls up
        // Kept to tell when the range has taken in the new lines. Only then does an unchanged
        // value prove that the view did not follow.
        const int max = bar->maximum();
        for (int i = 0; i < 100; ++i)
            view->appendLine(QString::number(i));
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > max, 10000);
        QCOMPARE(bar->value(), 10);

        bar->setValue(bar->maximum()); // and back down
        view->appendBytes("more");
        // The last line shows at the bottom; the bar moves only when its thumb would.
        const QPoint bottom(1, view->viewport()->height() - 3);
        QTRY_COMPARE_WITH_TIMEOUT(view->positionAt(bottom).line, view->lineCount() - 1, 10000);
        QCOMPARE(view->Lines().constLast(), QStringLiteral("more"));
    }

    void scrollBarCatchesUpBeforeUse()
    {
        auto view = shownView();
        QScrollBar *bar = view->verticalScrollBar();
        for (int i = 0; i < 5000; ++i)
            view->appendLine(QString::number(i));
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0 && bar->value() == bar->maximum(), 10000);
        // The range is settled here, so any growth from now on comes from the one line appended
        // next.
        const int max = bar->maximum();
        view->appendLine(QStringLiteral("one more"));
        const QPoint bottom(1, view->viewport()->height() - 3);
        QTRY_COMPARE_WITH_TIMEOUT(view->positionAt(bottom).line, 5000, 10000);
        // A touch of the bar brings it up to date before it acts.
        QWheelEvent wheel(QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), {}, {}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The wheel event carries no movement, so the change in the bar comes from catching up and
        // not from scrolling. sendEvent() returns after it is handled, so the values can be
        // checked without a wait.
        QApplication::sendEvent(bar, &wheel);
        QCOMPARE(bar->maximum(), max + 1);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void selectionAcrossChunks()
    {
        TTextView view;
        QList<QByteArray> lines;
        // About 70 KiB of text, so the selection crosses the first text chunk's end.
        for (int i = 0; i < 1100; ++i) {
            lines << numberedLine(i, 64);
            view.appendBytes(lines.last());
        }
        view.setSelection({1020, 5}, {1030, 7});
        // The start column is included and the end column is not: the first line from column 5 on,
        // the lines between whole, and the first 7 characters of the last.
        QByteArray expected = lines[1020].mid(5);
        for (int i = 1021; i < 1030; ++i)
            expected += '\n' + lines[i];
        expected += '\n' + lines[1030].left(7);
        QCOMPARE(view.selectedText(), QString::fromLatin1(expected));
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(expected));

        // Backwards is the same range; past the line's end is its end.
        view.setSelection({1030, 7}, {1020, 5});
        QCOMPARE(view.selectedText(), QString::fromLatin1(expected));
        // Column 500 is cut to the line's length of 64, which leaves the last four characters.
        view.setSelection({3, 60}, {3, 500});
        QCOMPARE(view.selectedText(), QString::fromLatin1(lines[3].mid(60)));
    }

    // The clipboard gets the bytes as Latin-1 text, and as UTF-8 where bytes are asked for.
    void copyGivesBytesAsText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("ascii") << QByteArray("plain 123");
        // The length is given because the line contains a NUL, which must neither end the line nor
        // the copied text.
        QTest::newRow("high and control bytes") << QByteArray("caf\xe9 \x00\x7f\xff", 9);
    }
    void copyGivesBytesAsText()
    {
        QFETCH(QByteArray, line);
        TTextView view;
        view.appendBytes(line);
        view.appendBytes("second");
        view.selectAll();
        view.copy();
        const QString text = QString::fromLatin1(line) + QStringLiteral("\nsecond");
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // In the MIME data a high byte takes two bytes: 0xe9 becomes 0xc3 0xa9.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
                 text.toUtf8());
        // The bytes themselves come back unconverted, with a single line feed between lines.
        QCOMPARE(view.selectedBytes(), line + "\nsecond");
    }

    void keyboardSelectionAndCopy()
    {
        auto view = shownView();
        view->setLines({"first", "second line", QString::fromLatin1("n\0l", 3)});
        view->setFocus();
        // Ctrl+Home and Right put the caret after the "f". Shift+Down then extends to column 1 of
        // the second line and Shift+End to its end, so the selection starts at "irst".
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("irst\nsecond line"));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("irst\nsecond line"));

        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        // The length of 21 is 6 + 12 + 3: the first two lines with their breaks, and the last with
        // its NUL.
        QCOMPARE(view->selectedText(), QString::fromLatin1("first\nsecond line\nn\0l", 21));
        QTest::keyClick(view.get(), Qt::Key_Left);
        QVERIFY(!view->hasSelection());
    }

    void mouseSelection()
    {
        auto view = shownView();
        view->setLines({"alpha", "beta gamma", "delta"});
        // Half a row plus the 2 pixels of top margin is the middle of the first line; one row more
        // is the middle of the second.
        const int h = view->fontMetrics().lineSpacing();
        QWidget *vp = view->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(1, h / 2 + 2));
        // Built by hand so that the event reports the left button as held, which is what makes the
        // move a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(vp->width() - 2, h + h / 2 + 2),
                         vp->mapToGlobal(QPointF(vp->width() - 2, h + h / 2 + 2)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(vp->width() - 2, h + h / 2 + 2));
        // The press falls in the left margin and counts as column 0; the release is right of the
        // text and counts as the end of the line.
        QCOMPARE(view->selectedText(), QStringLiteral("alpha\nbeta gamma"));

        // A double click past the end of the line takes its last word.
        QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(vp->width() - 2, h + h / 2 + 2));
        QCOMPARE(view->selectedText(), QStringLiteral("gamma"));
    }

    void contextMenuClears()
    {
        auto view = shownView();
        view->setLines({"one", "two"});
        view->selectAll();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        // The menu has to be open while the test goes on: a handler that blocked until it closed
        // would never get here.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu *>(QApplication::activePopupWidget()), 10000);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList texts;
        for (QAction *a : menu->actions()) {
            // What follows the tab in an action's text is the shortcut shown beside it, so it is
            // cut off before comparing.
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(texts, (QStringList{"&Copy", "Select &All", "Scrollback &Limit...", "C&lear"}));
        // Clear is the last entry. Triggering the action directly does not close the menu, so that
        // is done by hand.
        menu->actions().constLast()->trigger();
        menu->close();
        QCOMPARE(view->lineCount(), 0);
        QVERIFY(!view->hasSelection());
        view->appendBytes("after");
        QCOMPARE(view->Lines(), QStringList{"after"});
    }

    void colorsAndFont()
    {
        auto view = shownView();
        view->setColor(clRed);
        TFont font;
        font.Name = QStringLiteral("Courier New");
        // A negative height is the size of the characters in pixels, so -20 gives a pixel size of
        // 20.
        font.setHeight(-20);
        font.Color = clBlue;
        view->setFont(font);
        view->appendBytes("WWWWWWWW");
        // Without the focus no caret is painted, so the pixels counted come from the background
        // and the text alone.
        view->clearFocus();
        QCOMPARE(view->Color(), clRed);
        QCOMPARE(view->Font(), font);
        QCOMPARE(view->font().pixelSize(), 20);
        const int h = view->fontMetrics().lineSpacing();
        QVERIFY(pixelsOf(*view, Qt::red, h) > 0);
        QVERIFY(pixelsOf(*view, Qt::blue, h) > 0);

        // A system colour follows the palette.
        view->setColor(clWindow);
        // The row of W glyphs is still there, so this shows that the old background is fully
        // replaced.
        QCOMPARE(pixelsOf(*view, Qt::red, h), 0);
        QVERIFY(pixelsOf(*view, view->palette().color(QPalette::Base), h) > 0);
    }

    void nonPrintableBytesShow_data()
    {
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<bool>("visible");
        // The plain space is the one byte here that leaves its cell blank, so every other
        // blank-looking byte can be told from it.
        QTest::newRow("space") << QByteArray(" ") << false;
        QTest::newRow("NUL") << QByteArray(1, '\0') << true;
        QTest::newRow("TAB") << QByteArray("\t") << true;
        QTest::newRow("ESC") << QByteArray("\x1b") << true;
        QTest::newRow("DEL") << QByteArray("\x7f") << true;
        QTest::newRow("C1 0x80") << QByteArray("\x80") << true;
        QTest::newRow("C1 0x9b") << QByteArray("\x9b") << true;
        QTest::newRow("no-break space") << QByteArray("\xa0") << true;
        QTest::newRow("soft hyphen") << QByteArray("\xad") << true;
        QTest::newRow("e acute") << QByteArray("\xe9") << true;
    }
    void nonPrintableBytesShow()
    {
        QFETCH(QByteArray, byte);
        QFETCH(bool, visible);
        auto view = shownView();
        view->setColor(clBlack);
        TFont font;
        font.Color = clWhite;
        view->setFont(font);
        view->appendBytes(byte);
        view->clearFocus(); // no caret
        // The marks are only painted: the stored line still holds the byte as it came.
        QCOMPARE(view->Lines(), QStringList{QString::fromLatin1(byte)});
        const int h = view->fontMetrics().lineSpacing();
        const QImage image = view->viewport()->grab().toImage();
        // The strip is cut to the picture, since pixels outside it would be missing from the black
        // count and pass for painted ones.
        const QRect line = firstLine(image, h) & image.rect();
        // Everything in the strip that is not pure background counts as painted, so a faint or
        // smoothed mark is found too.
        const int painted =
            line.width() * line.height() - testutils::countPixels(image, qRgb(0, 0, 0), line);
        QCOMPARE(painted > 0, visible);
    }

    // Printable bytes are drawn as the font draws their characters, each at its column.
    void textDrawnAsTheFontDrawsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QByteArray("The quick brown fox, 0123456789 {}[]~!@#$%");
        QTest::newRow("Latin-1") << QByteArray("\xe9t\xe9 \xc5ngstr\xf6m \xa3\xa7\xbf\xfe\xff");
    }
    void textDrawnAsTheFontDrawsIt()
    {
        QFETCH(QByteArray, bytes);
        auto view = shownView({480, 60});
        view->setColor(clBlack);
        TFont font;
        font.Name = QStringLiteral("Courier New");
        font.Color = clWhite;
        view->setFont(font);
        view->appendBytes(bytes);
        view->clearFocus(); // no caret
        QCoreApplication::processEvents();
        // Both pictures use the same pixel format, so that the comparison is about the pixels and
        // not the storage.
        const QImage shown =
            view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The reference font has kerning and shaping turned off, because the view puts each
        // character at its own column and neither may move it.
        QFont drawn = view->font();
        drawn.setKerning(false);
        drawn.setStyleStrategy(
            QFont::StyleStrategy(drawn.styleStrategy() | QFont::PreferNoShaping));
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            // The block ends the painter before the picture is compared.
            QPainter p(&expected);
            p.setFont(drawn);
            p.setPen(Qt::white);
            // These margins have to match the view's own. drawText() takes the baseline, hence the
            // ascent, rounded up to a whole pixel.
            const int margin = 4;
            const int top = 2;
            p.drawText(QPointF(margin, top + std::ceil(QFontMetricsF(drawn).ascent())),
                       QString::fromLatin1(bytes));
        }
        // Compares the whole viewport, so a glyph one pixel off, or anything else painted, fails
        // the row.
        QCOMPARE(shown, expected);
    }

    // Keys the view does not use go on to its parent, as in a memo.
    void unusedKeysPassOn()
    {
        testutils::KeyRecordingParent parent;
        // The parent owns the view and deletes it when it goes out of scope.
        auto *view = new TTextView(&parent);
        parent.resize(200, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F3);
        QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // The recorded list has key codes only, so Ctrl+B appears as B. Ctrl+A and Ctrl+C are kept
        // by the view even when it holds no text to select or copy.
        QCOMPARE(parent.keys, (QList<int>{Qt::Key_F3, Qt::Key_B}));
    }
};

TETRALINE_TEST(TstTextView);
#include "tst_textview.moc"
