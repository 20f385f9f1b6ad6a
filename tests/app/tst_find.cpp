// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/findbar.h"
#include "app/options.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/linebreakcases.h"
#include "common/testutils.h"
#include "platform/widgets/pagecontrol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

using testutils::numberedLine;
using Position = TTextView::Position;

namespace {

// A bar is named after its view, so the message log's bar is "Find_Mem_Messages" and terminal A's
// is "Find_Mem_Term_A".
FindBar *barOf(const TTextView *view)
{
    return child<FindBar>(QStringLiteral("Find_") + view->objectName());
}

// The role completes the bar's own name, as in "Find_Mem_Messages_Text". The result is null if
// there is no such part or if it is not a W.
template<typename W> W *part(const TTextView *view, const char *role)
{
    return barOf(view)->findChild<W *>(QStringLiteral("Find_") + view->objectName() + u'_' +
                                       QLatin1String(role));
}

// Runs one search through the bar's slot and waits for its end.
bool find(const TTextView *view, const char *slot)
{
    // The slot is called by name, so a misspelt one gives false at run time instead of failing to
    // compile. True means only that the search ended within 60 seconds; whether it found something
    // has to be read from the selection or from the bar's result.
    FindBar *bar = barOf(view);
    if (!QMetaObject::invokeMethod(bar, slot))
        return false;
    return QTest::qWaitFor([bar] { return !bar->Searching(); }, 60000);
}

// Sets the text and searches forward once. As with find(), a text that is not found gives true as
// well.
bool findNext(const TTextView *view, const QString &text)
{
    barOf(view)->setText(text);
    return find(view, "findNext");
}

// The selection as "line:column-column" on one line, or "" for none.
QString selected(const TTextView *view)
{
    if (!view->hasSelection())
        return {};
    const Position s = view->selectionStart();
    const Position e = view->selectionEnd();
    return QStringLiteral("%1:%2-%3").arg(s.line).arg(s.column).arg(e.column) +
           (e.line != s.line ? QStringLiteral(" to line %1").arg(e.line) : QString());
}

// The whole line the selection starts in.
QByteArray selectedLine(const TTextView *view)
{
    return view->store().line(view->selectionStart().line);
}

void showTerminal(const Connection &c)
{
    FmMain->PageControl1->setActivePage(c.TermTab);
    QTRY_VERIFY(c.Term->isVisible());
}

} // namespace

// Checks the find bars of the message log and the four terminals through their slots, keys and
// saved options. A test fills a view, starts a search with find() or findNext(), and compares the
// selection and the bar's result text. Searches end in the event loop, so each one is waited for
// before its outcome is read or the next is started.
class TstFind : public QObject
{
    Q_OBJECT
private slots:
    void namesAndDefaults()
    {
        AppFixture app;
        QList<TTextView *> views{FmMain->Mem_Messages};
        for (const Connection &c : FmMain->connections())
            views << c.Term;
        for (TTextView *view : views) {
            FindBar *bar = barOf(view);
            QVERIFY(bar);
            QVERIFY(bar->isHidden());
            QCOMPARE(bar->Text(), QString());
            QCOMPARE(bar->MatchCase(), false);
            // Looked up as plain widgets, so that one loop serves the field, the buttons, the
            // check box and the label.
            for (const char *role : {"Text", "Next", "Previous", "MatchCase", "Result"})
                QVERIFY2(part<QWidget>(view, role), role);
            QCOMPARE(part<QLineEdit>(view, "Text")->accessibleName(),
                     QStringLiteral("Find text in ") + view->accessibleName());
            auto *action =
                view->findChild<QAction *>(QStringLiteral("Act_Find_") + view->objectName());
            QVERIFY(action);
            QCOMPARE(action->shortcut(), QKeySequence("Ctrl+F"));
            QVERIFY(view->actions().contains(action));
        }
    }

    // Ctrl+F in the focused view opens its bar with the focus in the text field; Enter
    // finds, Esc closes the bar and gives the focus back.
    void keys()
    {
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        b.Term->setLines({"one", "two", "one two"});
        // Shortcuts and focus both need an active window, so the test waits for it before any key
        // is sent.
        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        showTerminal(b);
        b.Term->setFocus();
        QTRY_VERIFY(b.Term->hasFocus());
        QTest::keyClick(b.Term, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(barOf(b.Term)->isVisible());
        // Each view has an action with the same shortcut, so only the bar of the view with the
        // focus may open.
        QVERIFY(!barOf(con(ConnectionId::A).Term)->isVisible());
        auto *text = part<QLineEdit>(b.Term, "Text");
        QTRY_COMPARE(QApplication::focusWidget(), text);
        // The bar lies under the terminal, which gave it room.
        QTRY_VERIFY(barOf(b.Term)->geometry().top() >= b.Term->geometry().bottom());

        QTest::keyClicks(text, "two");
        QTest::keyClick(text, Qt::Key_Return);
        // Polled because the key press only starts the search.
        QTRY_COMPARE(selected(b.Term), "1:0-3");
        // Goes on from the match now selected to "two" in the third line, which begins at column
        // 4.
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE(selected(b.Term), "2:4-7");
        QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(selected(b.Term), "1:0-3");

        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(barOf(b.Term)->isHidden());
        QTRY_VERIFY(b.Term->hasFocus());
        // Closing the bar keeps the match selected, ready for copying.
        QCOMPARE(selected(b.Term), "1:0-3");
    }

    // Next and previous, step by step, from where the last left off; past either end the
    // search wraps and says so.
    void nextPreviousWrap_data()
    {
        QTest::addColumn<QString>("steps"); // n: next, p: previous
        QTest::addColumn<QStringList>("selections");
        QTest::addColumn<QString>("result");
        QTest::newRow("next") << "n" << QStringList{"0:0-2"} << "Line 1, column 1";
        QTest::newRow("next, next") << "nn" << QStringList{"0:0-2", "0:3-5"} << "Line 1, column 4";
        QTest::newRow("to the last")
            << "nnnn" << QStringList{"0:0-2", "0:3-5", "2:1-3", "3:0-2"} << "Line 4, column 1";
        QTest::newRow("wraps") << "nnnnn"
                               << QStringList{"0:0-2", "0:3-5", "2:1-3", "3:0-2", "0:0-2"}
                               << "Line 1, column 1 (wrapped)";
        // Without a selection the search starts at the top, so going backwards wraps at once and
        // ends on the last match.
        QTest::newRow("previous wraps to the last")
            << "p" << QStringList{"3:0-2"} << "Line 4, column 1 (wrapped)";
        QTest::newRow("back and forth")
            << "nnpn" << QStringList{"0:0-2", "0:3-5", "0:0-2", "0:3-5"} << "Line 1, column 4";
        QTest::newRow("previous, previous")
            << "pp" << QStringList{"3:0-2", "2:1-3"} << "Line 3, column 2";
    }
    void nextPreviousWrap()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, selections);
        QFETCH(QString, result);
        AppFixture app;
        TTextView *term = con(ConnectionId::A).Term;
        // Holds four matches, in order 0:0-2, 0:3-5, 2:1-3 and 3:0-2. The one inside "xab" shows
        // that a match need not be a whole word.
        term->setLines({"ab ab", "cd", "xab", "ab"});
        barOf(term)->setText("ab");
        QStringList got;
        for (const QChar step : steps) {
            // find() waits for the end of each step, since the next one sets out from the
            // selection that this one leaves.
            QVERIFY(find(term, step == u'n' ? "findNext" : "findPrevious"));
            got << selected(term);
        }
        QCOMPARE(got, selections);
        QCOMPARE(barOf(term)->Result(), result);
    }

    void matchCase_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selection");
        QTest::newRow("any case") << false << "ERROR"
                                  << "1:0-5";
        QTest::newRow("case matched") << true << "ERROR"
                                      << "2:3-8";
        // The capitals with accents must match their small letters in the last line, so ignoring
        // case has to cover Latin-1 and not only ASCII.
        QTest::newRow("Latin-1 any case") << false << QString::fromLatin1("\xc9T\xc9") << "3:0-3";
        QTest::newRow("Latin-1 case matched") << true << QString::fromLatin1("\xc9T\xc9") << "";
    }
    void matchCase()
    {
        QFETCH(bool, matchCase);
        QFETCH(QString, text);
        QFETCH(QString, selection);
        AppFixture app;
        TTextView *term = con(ConnectionId::C).Term;
        term->setLines({"ok", "error 1", "an ERROR", QString::fromLatin1("\xe9t\xe9")});
        barOf(term)->setMatchCase(matchCase);
        QCOMPARE(part<QCheckBox>(term, "MatchCase")->isChecked(), matchCase);
        QVERIFY(findNext(term, text));
        QCOMPARE(selected(term), selection);
        // The result names a line exactly when something was selected.
        QCOMPARE(barOf(term)->Result().startsWith("Line"), !selection.isEmpty());
    }

    // Kept in the options file; the text is not.
    void matchCaseIsKept()
    {
        AppFixture app;
        barOf(FmMain->Mem_Messages)->setMatchCase(true);
        barOf(FmMain->Mem_Messages)->setText("secret");
        // Saved explicitly, so that the settings object opened next finds the values in the file.
        optionsOf(FmMain)->save();
        const QSettings kept(optionsOf(FmMain)->fileName(), QSettings::IniFormat);
        QCOMPARE(kept.value("Find_Mem_Messages/MatchCase").toBool(), true);
        // Comparing the complete list shows two things: the search text is not written, and the
        // other bars, left at their defaults, add no keys.
        QCOMPARE(kept.allKeys(), QStringList{"Find_Mem_Messages/MatchCase"});
    }

    // Nothing found leaves the selection; empty text does nothing at all; text beyond
    // Latin-1 is in no line.
    void notFoundAndBadInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("not found") << "zebra"
                                   << "Not found";
        QTest::newRow("empty") << ""
                               << "";
        // The euro sign is not in Latin-1, and a lossy conversion would turn it into a question
        // mark. The line "?1" below is there to catch that: the search must not match it.
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac1") << "Not found";
        QTest::newRow("across a line break") << "onetwo"
                                             << "Not found";
    }
    void notFoundAndBadInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        AppFixture app;
        TTextView *term = con(ConnectionId::D).Term;
        term->setLines({"one", "two", "?1"});
        // A selection made beforehand shows whether a search without a match leaves it in place,
        // in both directions.
        term->setSelection({1, 0}, {1, 2});
        QVERIFY(findNext(term, text));
        QCOMPARE(barOf(term)->Result(), result);
        QCOMPARE(selected(term), "1:0-2");
        QVERIFY(find(term, "findPrevious"));
        QCOMPARE(barOf(term)->Result(), result);
        QCOMPARE(selected(term), "1:0-2");
    }

    // Split at line ends, a word torn between two reads is one line and found as one.
    void wordTornBetweenReads()
    {
        AppFixture app;
        TTextView *term = con(ConnectionId::A).Term;
        // setProperty() returns true only for a declared property, so this also fails if the name
        // is wrong.
        QVERIFY(term->setProperty("SplitAtLineEnds", true));
        // The reads are cut at awkward places: twice between CR and LF, which must still count as
        // one line end, and twice inside words. The empty read in the middle must change nothing.
        for (const char *read : {"first\r", "\nsecond hel", "", "lo wor", "ld\r", "\nthird"})
            term->appendSplit(QByteArrayView(read), {});
        QCOMPARE(term->Lines(), (QStringList{"first", "second hello world", "third"}));
        QVERIFY(findNext(term, "hello world"));
        // "second " takes 7 characters and "hello world" 11, hence columns 7 to 18.
        QCOMPARE(selected(term), "1:7-18");
        QCOMPARE(term->selectedText(), "hello world");
    }

    // A line whose bytes lie in two of the store's 64 KiB chunks matches across the seam,
    // and the match is selected whole.
    void lineAcrossAStoreChunk()
    {
        AppFixture app;
        TTextView *term = con(ConnectionId::B).Term;
        // Leaves 40 bytes of the first 64 KiB. The match takes bytes 36 to 43 of the next line, so
        // it begins in one chunk and ends in the other.
        term->appendBytes(QByteArray(65536 - 40, '.'));
        QByteArray line(80, '-');
        line.replace(36, 8, "ACROSSIT");
        term->appendBytes(line);
        // Makes sure that the line really is split: its first piece must be shorter than the line.
        // Otherwise the search below would prove nothing about the seam.
        QVERIFY(term->store().piece(1, 0).size() < line.size());
        QVERIFY(findNext(term, "acrossit"));
        QCOMPARE(selected(term), "1:36-44");
        QCOMPARE(term->selectedText(), "ACROSSIT");
    }

    // Past the scrollback budget the oldest lines go: a selected match moves with its line
    // and is numbered as before; once its line goes too, the selection is gone and the
    // next search starts at the oldest line kept.
    void afterTheScrollbackCut()
    {
        AppFixture app;
        TTextView *term = con(ConnectionId::A).Term;
        // A budget of 1 MiB, small enough for the fills below to exceed it.
        term->setScrollbackBytes(1 << 20);
        const auto fill = [term](int from, int count) {
            for (int i = from; i < from + count; ++i)
                term->appendBytes(numberedLine(i, 20));
        };
        fill(0, 15000);
        term->appendBytes("mark one");
        fill(15001, 10000);
        term->appendBytes("mark two");
        QVERIFY(findNext(term, "mark"));
        QCOMPARE(selected(term), "15000:0-4");
        QCOMPARE(barOf(term)->Result(), "Line 15001, column 1");

        fill(25002, 17000);
        const qsizetype dropped = term->DroppedLines();
        // Some lines must have gone, but not yet "mark one"; the checks that follow rest on both.
        QVERIFY(dropped > 0 && dropped < 15000);
        QCOMPARE(selected(term), QStringLiteral("%1:0-4").arg(15000 - dropped));
        QCOMPARE(selectedLine(term), "mark one");
        // Lines still count from the first one received.
        QVERIFY(findNext(term, "mark"));
        QCOMPARE(barOf(term)->Result(), "Line 25002, column 1");
        QCOMPARE(selectedLine(term), "mark two");
        QVERIFY(find(term, "findPrevious"));
        QCOMPARE(selectedLine(term), "mark one");

        // "mark one" goes; what was selected is no longer.
        fill(42002, 12000);
        QVERIFY(term->DroppedLines() > 15000 && term->DroppedLines() < 25001);
        QVERIFY(!term->hasSelection());
        QVERIFY(find(term, "findNext"));
        QCOMPARE(selectedLine(term), "mark two");
        QCOMPARE(barOf(term)->Result(), "Line 25002, column 1");
        // With one match left, the next search goes past the end and comes back to the same line.
        QVERIFY(find(term, "findNext"));
        QCOMPARE(barOf(term)->Result(), "Line 25002, column 1 (wrapped)");
    }

    // A match near the tail: the view no longer follows new lines, so the match stays
    // where the user looks until they scroll back down.
    void matchStopsTheTail()
    {
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        showTerminal(a);
        for (int i = 0; i < 200; ++i)
            a.Term->appendBytes(numberedLine(i, 20));
        a.Term->appendBytes("look here");
        QScrollBar *bar = a.Term->verticalScrollBar();
        // The view has to be following the tail before the search; otherwise its standing still
        // afterwards would show nothing.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        QVERIFY(findNext(a.Term, "look"));
        const int top = bar->value();
        for (int i = 0; i < 300; ++i)
            a.Term->appendBytes(numberedLine(i, 20));
        // First waits until the new lines have lengthened the scroll range, then compares the
        // position. The bound of 250 is somewhat below the 300 lines added.
        QTRY_VERIFY(bar->maximum() > top + 250);
        QCOMPARE(bar->value(), top);
        QCOMPARE(a.Term->positionAt(QPoint(5, 5)).line <= 200, true);
        // Scrolled back down, it follows again.
        bar->setValue(bar->maximum());
        a.Term->appendBytes("newest");
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(bar->value() > top + 250);
    }

    // Matches on screen are marked; other rows look as they did.
    void marksMatchesOnScreen()
    {
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        showTerminal(a);
        a.Term->setLines({"plain", "a needle here", "plain", "needle needle"});
        // The bar is opened before the first picture is taken, because it takes room from the
        // terminal and the two pictures must be of the same size.
        a.Term->findChild<QAction *>("Act_Find_Mem_Term_A")->trigger();
        QVERIFY(barOf(a.Term)->isVisible());
        QWidget *viewport = a.Term->viewport();
        QImage before;
        // Grabs until two pictures in a row are equal, so that later differences come from the
        // marks and not from a layout still settling. The assignment keeps the last picture for
        // the comparison.
        QTRY_VERIFY((before = viewport->grab().toImage()) == viewport->grab().toImage());
        // Setting the text is enough to mark the matches; no search is run here.
        barOf(a.Term)->setText("needle");
        QTRY_VERIFY(viewport->grab().toImage() != before);
        const QImage after = viewport->grab().toImage();
        const int rowHeight = QFontMetrics(a.Term->font()).lineSpacing();
        QList<int> rows;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    // Turns a pixel row into a text row: with rows 15 pixels high, y = 20 gives 18
                    // / 15 = 1. Each text row is noted once.
                    if (!rows.contains((y - 2) / rowHeight))
                        rows << (y - 2) / rowHeight;
                    // One changed pixel settles this pixel row, so the rest of it can be skipped.
                    break;
                }
            }
        }
        QCOMPARE(rows, (QList<int>{1, 3}));
        // No text, no marks.
        barOf(a.Term)->setText({});
        QTRY_COMPARE(viewport->grab().toImage(), before);
    }

    // In hex view the text is searched, and the match's bytes are selected in the
    // printable column, past the line ends shown there.
    void hexViewSearchesTheText()
    {
        AppFixture app;
        TTextView *term = con(ConnectionId::B).Term;
        term->appendBytes("0123456789\r\nabcdefXYZ");
        QVERIFY(term->setProperty("HexView", true));
        // "abcdef" comes before the match on the second line, so it begins at column 7, counted in
        // the text and not in the hex dump.
        QVERIFY(findNext(term, "xyz"));
        QCOMPARE(barOf(term)->Result(), "Line 2, column 7");
        QCOMPARE(term->selectedText(), "XYZ");
        // The 9 and the a are on different lines of the text, so they do not match, although only
        // the line end lies between them in the bytes.
        QVERIFY(findNext(term, "9a"));
        QCOMPARE(barOf(term)->Result(), "Not found");
        QVERIFY(findNext(term, "89"));
        QCOMPARE(term->selectedText(), "89");
        // "89" occurs once, so the next search wraps and finds it again.
        QVERIFY(find(term, "findNext"));
        QCOMPARE(barOf(term)->Result(), "Line 1, column 9 (wrapped)");
    }

    void messageLog()
    {
        AppFixture app;
        TTextView *log = FmMain->Mem_Messages;
        log->appendLine("Con A connected");
        log->appendLine("Con B busy");
        log->appendLine("Con A disconnected");
        const QStringList lines = log->Lines();
        // The log may already hold other lines, so the places of these two are looked up and not
        // assumed.
        const qsizetype first = lines.indexOf("Con A connected");
        const qsizetype last = lines.indexOf("Con A disconnected");
        // Taken before the bar opens, to show that the bar does not take its room from the log.
        const int height = log->height();
        log->setFocus();
        log->findChild<QAction *>("Act_Find_Mem_Messages")->trigger();
        QVERIFY(barOf(log)->isVisible());
        // Above the log's low panel, which keeps its height.
        QTRY_VERIFY(barOf(log)->geometry().bottom() < FmMain->Panel1->geometry().top());
        QCOMPARE(log->height(), height);
        QVERIFY(findNext(log, "con a"));
        QCOMPARE(log->selectedText(), "Con A");
        QCOMPARE(barOf(log)->Result(), QStringLiteral("Line %1, column 1").arg(first + 1));
        // The first match is selected, so going back wraps to the last line with "Con A".
        QVERIFY(find(log, "findPrevious"));
        QCOMPARE(barOf(log)->Result(), QStringLiteral("Line %1, column 1 (wrapped)").arg(last + 1));
        QCOMPARE(log->selectedText(), "Con A");
    }

    // Two million lines: the search runs in slices while a zero-interval timer keeps
    // ticking, and finds the one line at the end.
    void largeStoreStaysResponsive()
    {
        AppFixture app;
        TTextView *term = con(ConnectionId::C).Term;
        constexpr int kLines = 2000000;
        for (int i = 0; i < kLines; ++i)
            term->appendBytes(numberedLine(i, 20));
        term->appendBytes("the last needle");
        // No line may have been dropped, since the position expected below counts on all two
        // million being there.
        QCOMPARE(term->DroppedLines(), 0);
        int ticks = 0;
        int ticksWhileSearching = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            // Counts only the ticks that fall within the search. They can happen only when the
            // search gives control back to the event loop.
            if (barOf(term)->Searching())
                ++ticksWhileSearching;
        });
        timer.start();
        barOf(term)->setText("NEEDLE");
        QVERIFY(QMetaObject::invokeMethod(barOf(term), "findNext"));
        // The slot must return with the search still running; had it searched all lines in one go,
        // this would already be false.
        QVERIFY(barOf(term)->Searching());
        QTRY_VERIFY_WITH_TIMEOUT(!barOf(term)->Searching(), 120000);
        // The needle's line comes after kLines others, so its index is kLines. "the last " takes 9
        // characters and the match 6, hence 9 to 15.
        QCOMPARE(selected(term), QStringLiteral("%1:9-15").arg(kLines));
        QVERIFY2(ticksWhileSearching >= 5, qPrintable(QString::number(ticksWhileSearching)));
    }
};

TETRALINE_TEST(TstFind);
#include "tst_find.moc"
