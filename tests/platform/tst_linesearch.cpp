// SPDX-License-Identifier: GPL-3.0-or-later
// Searching the line store in slices: Qt Core only, no widgets.
#include "common/linebreakcases.h"
#include "platform/textview/linesearch.h"

#include <QTest>

using testutils::numberedLine;
using Direction = LineSearch::Direction;
using State = LineSearch::State;

namespace {

// About 37000 lines of 20 bytes.
constexpr quint64 kBudget = quint64(1) << 20;

// Numbers the lines from `from`, but the store counts its own lines, so calls may repeat numbers.
// The dropping tests rely only on how many bytes arrive.
void fill(LineStore &store, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        store.append(QByteArrayView(numberedLine(i, 20)));
}

// The outcome of one search in comparable form. The defaults, line and column -1 and not wrapped,
// stand for no match, so tests write Result{} for that.
struct Result
{
    qsizetype line = -1;
    qsizetype column = -1;
    bool wrapped = false;
    friend bool operator==(const Result &, const Result &) = default;
};

// QCOMPARE finds this overload by argument-dependent lookup and prints both sides with it on a
// failure. Qt Test frees the returned string with delete[], hence QTest::toString for the
// allocation.
char *toString(const Result &r)
{
    return QTest::toString(QStringLiteral("line %1 column %2%3")
                               .arg(r.line)
                               .arg(r.column)
                               .arg(r.wrapped ? QStringLiteral(" wrapped") : QString()));
}

// Runs the search to its end in slices of no time at all; `slices` counts them.
Result finish(LineSearch &search, int *slices = nullptr)
{
    // Only steps that leave the search running are counted; the one that ends it is not, so a
    // search done in its first slice gives 0.
    int n = 0;
    while (search.step(0) == State::Running)
        ++n;
    if (slices)
        *slices = n;
    // Idle and NotFound both become the empty Result. A test that must tell them apart has to
    // check state() itself.
    if (search.state() != State::Found)
        return {};
    return {search.matchLine(), search.matchColumn(), search.wrapped()};
}

// Uses a new LineSearch each time, so no state carries over between calls. Tests that change the
// store in the middle of a search drive their own LineSearch instead.
Result find(const LineStore &store, const QByteArray &needle, Direction direction, qsizetype line,
            qsizetype column, bool matchCase = true)
{
    LineSearch search(store);
    search.start(TextMatcher(needle, matchCase), direction, line, column);
    return finish(search);
}

} // namespace

class TstLineSearch : public QObject
{
    Q_OBJECT
private slots:
    void matcher_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("at");
        QTest::newRow("plain") << QByteArray("cd") << QByteArray("abcdcd") << true << 0 << 2;
        QTest::newRow("from") << QByteArray("cd") << QByteArray("abcdcd") << true << 3 << 4;
        // From offset 5 only one byte is left, too few for the two of the needle. The match at 4
        // began earlier and doesn't count.
        QTest::newRow("past the end")
            << QByteArray("cd") << QByteArray("abcdcd") << true << 5 << -1;
        QTest::newRow("at the very end") << QByteArray("d") << QByteArray("abcd") << true << 0 << 3;
        // The attempt at 0 fails on its third byte, yet the match at 2 overlaps the bytes already
        // compared. A matcher that skipped all it had read would miss it.
        QTest::newRow("repeats") << QByteArray("aab") << QByteArray("aaaab") << true << 0 << 2;
        QTest::newRow("longer than the text")
            << QByteArray("abcde") << QByteArray("abcd") << true << 0 << -1;
        QTest::newRow("empty needle") << QByteArray() << QByteArray("abc") << true << 0 << -1;
        QTest::newRow("case kept") << QByteArray("Ok") << QByteArray("OK ok Ok") << true << 0 << 6;
        QTest::newRow("case folded") << QByteArray("Ok") << QByteArray("xOK ok") << false << 0 << 1;
        QTest::newRow("Latin-1 letters folded")
            << QByteArray("\xc9t\xc9") << QByteArray("l'\xe9t\xe9") << false << 0 << 2;
        QTest::newRow("Latin-1 letters kept")
            << QByteArray("\xc9t\xc9") << QByteArray("l'\xe9t\xe9") << true << 0 << -1;
        // 0xd7 and 0xf7 differ by 0x20, as a capital and its small letter do in Latin-1, but they
        // are the multiplication and division signs. Folding by that bit alone would wrongly match
        // at 0.
        QTest::newRow("times is no letter")
            << QByteArray("\xd7") << QByteArray("\xf7\xd7") << false << 0 << 1;
        // The explicit lengths keep the zero bytes, which would otherwise end the literals. The
        // zero at 1 is followed by 0xfe, not 0xff, so the match is the pair at 3.
        QTest::newRow("controls and high bytes")
            << QByteArray("\x00\xff", 2) << QByteArray("a\x00\xfe\x00\xff", 5) << false << 0 << 3;
    }
    void matcher()
    {
        QFETCH(QByteArray, needle);
        QFETCH(QByteArray, text);
        QFETCH(bool, matchCase);
        QFETCH(int, from);
        QFETCH(int, at);
        QCOMPARE(TextMatcher(needle, matchCase).indexIn(text, from), at);
    }

    // Over "alpha" / "beta alpha" / "gamma" / "Alpha", from a position and both ways.
    void nextPreviousWrap_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<Result>("result");
        QTest::newRow("next from the start")
            << QByteArray("alpha") << true << 0 << 0 << Result{0, 0, false};
        // Forward, the start column itself is included: column 0 finds the match at 0, so going on
        // to the next one means starting further along, here at 5.
        QTest::newRow("next after the first")
            << QByteArray("alpha") << true << 0 << 5 << Result{1, 5, false};
        QTest::newRow("next within a line")
            << QByteArray("a") << true << 1 << 4 << Result{1, 5, false};
        QTest::newRow("next wraps") << QByteArray("alpha") << true << 1 << 6 << Result{0, 0, true};
        QTest::newRow("next from past the end")
            << QByteArray("gamma") << true << 4 << 0 << Result{2, 0, true};
        // After the wrap the start line has to be searched again, since "beta" at column 0 lies
        // before the start column 1.
        QTest::newRow("next wraps into its own line")
            << QByteArray("beta") << true << 1 << 1 << Result{1, 0, true};
        QTest::newRow("previous") << QByteArray("alpha") << false << 1 << 5 << Result{0, 0, false};
        QTest::newRow("previous within a line")
            << QByteArray("a") << false << 1 << 9 << Result{1, 5, false};
        QTest::newRow("previous from a line's end")
            << QByteArray("alpha") << false << 2 << -1 << Result{1, 5, false};
        QTest::newRow("previous wraps")
            << QByteArray("alpha") << false << 0 << 0 << Result{1, 5, true};
        QTest::newRow("previous from past the end")
            << QByteArray("Alpha") << false << 4 << 0 << Result{3, 0, false};
        QTest::newRow("not found") << QByteArray("delta") << true << 2 << 1 << Result{};
        QTest::newRow("not found backwards") << QByteArray("delta") << false << 2 << 1 << Result{};
        QTest::newRow("across a line break")
            << QByteArray("alphabeta") << true << 0 << 0 << Result{};
    }
    void nextPreviousWrap()
    {
        QFETCH(QByteArray, needle);
        QFETCH(bool, forward);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(Result, result);
        LineStore store;
        for (const char *text : {"alpha", "beta alpha", "gamma", "Alpha"})
            store.append(QByteArrayView(text));
        QCOMPARE(
            find(store, needle, forward ? Direction::Forward : Direction::Backward, line, column),
            result);
    }

    void caseFolding()
    {
        LineStore store;
        store.append(QByteArrayView("x"));
        store.append(QByteArrayView("ERROR \xc9T\xc9"));
        // The needle is small and the text capital here, the reverse of the matcher's folding
        // rows, so both sides have to be folded.
        QCOMPARE(find(store, "error \xe9t\xe9", Direction::Forward, 0, 0, false),
                 (Result{1, 0, false}));
        QCOMPARE(find(store, "error", Direction::Forward, 0, 0, true), Result{});
    }

    // Nothing to find: the search stays idle and reports nothing.
    void emptyNeedle()
    {
        LineStore store;
        store.append(QByteArrayView("abc"));
        LineSearch search(store);
        search.start(TextMatcher({}, false), Direction::Forward, 0, 0);
        // An empty needle never enters Running, so a loop that steps while Running ends at once.
        QCOMPARE(search.state(), State::Idle);
        QCOMPARE(search.step(10), State::Idle);
        QCOMPARE(search.matchLine(), -1);
    }

    // Lines whose bytes lie in two or three of the store's 64 KiB chunks match where the
    // needle straddles the seam; nothing of the store is copied for the other lines.
    void acrossStoreChunks_data()
    {
        QTest::addColumn<int>("lineLength");
        QTest::newRow("two chunks") << 1000;
        QTest::newRow("three chunks") << 140000;
    }
    void acrossStoreChunks()
    {
        QFETCH(int, lineLength);
        constexpr qsizetype kChunk = 1 << 16;
        LineStore store;
        // For a line of 1000 bytes this leaves 500 bytes of the first 64 KiB, so the seam falls in
        // the middle of the next line. "SEAMED" takes columns 497 to 502, three bytes on each
        // side.
        store.append(QByteArrayView(QByteArray(kChunk - lineLength / 2, '.')));
        QByteArray line(lineLength, '-');
        line.replace(lineLength / 2 - 3, 6, "SEAMED");
        line.replace(lineLength - 5, 5, "TAILS");
        store.append(QByteArrayView(line));
        store.append(QByteArrayView("after"));
        // Makes sure the line really is split: its first piece must be shorter than the whole.
        // Otherwise the searches below would pass without meeting a seam.
        QVERIFY(store.piece(1, 0).size() < lineLength);
        QCOMPARE(find(store, "SEAMED", Direction::Forward, 0, 0),
                 (Result{1, lineLength / 2 - 3, false}));
        QCOMPARE(find(store, "seamed", Direction::Backward, 2, 0, false),
                 (Result{1, lineLength / 2 - 3, false}));
        // The needle ends on the line's very last byte, in its last piece.
        QCOMPARE(find(store, "TAILS", Direction::Forward, 1, 0),
                 (Result{1, lineLength - 5, false}));
    }

    // The oldest lines go while a search runs: it goes on from the oldest kept line and its
    // match is numbered as the lines now are. A match whose line goes is gone.
    void linesDroppedDuringTheSearch()
    {
        LineStore store;
        store.setByteBudget(kBudget);
        fill(store, 0, 20000);
        QCOMPARE(store.droppedLines(), 0);
        LineSearch search(store);
        search.start(TextMatcher("needle", true), Direction::Forward, 0, 0);
        // One slice must leave the search unfinished, or the lines dropped next would not go
        // during it.
        QCOMPARE(search.step(0), State::Running);
        fill(store, 20000, 40000);
        // More lines must go than a slice of 256 covers, so that the place where the search paused
        // is itself dropped.
        QVERIFY(store.droppedLines() > 256);
        store.append(QByteArrayView("the needle"));
        // Read after the append, because lines are numbered from the oldest kept one and adding a
        // line can shift them.
        const qsizetype last = store.lineCount() - 1;
        QCOMPARE(finish(search), (Result{last, 4, false}));

        // Numbers follow the cut.
        const qsizetype before = store.droppedLines();
        // The store is already full, so new lines push old ones out. The match stays the same text
        // while its number falls by as many lines as went.
        fill(store, 0, 10000);
        const qsizetype gone = store.droppedLines() - before;
        QVERIFY(gone > 0);
        QCOMPARE(search.matchLine(), last - gone);
        QCOMPARE(store.line(search.matchLine()), QByteArray("the needle"));

        // Then its own line goes.
        fill(store, 0, 60000);
        // 60000 lines are more than the budget holds, about 37000, so the matched line is
        // certainly out.
        QCOMPARE(search.matchLine(), -1);
    }

    // The line searched from, and a match before it, go before the search wraps: it ends
    // without finding the dropped one.
    void startLineDroppedBeforeTheWrap()
    {
        LineStore store;
        store.setByteBudget(kBudget);
        fill(store, 0, 100);
        store.append(QByteArrayView("ghost"));
        fill(store, 101, 20000);
        LineSearch search(store);
        search.start(TextMatcher("ghost", true), Direction::Forward, 5000, 0);
        QCOMPARE(search.step(0), State::Running);
        fill(store, 20000, 40000);
        // With more than 5000 lines gone, both the start line and "ghost" are out. The search must
        // still end, though the line it would stop at no longer exists.
        QVERIFY(store.droppedLines() > 5000);
        QCOMPARE(finish(search), Result{});
        // finish() gives the same empty Result for an idle search, so the state is checked too.
        QCOMPARE(search.state(), State::NotFound);
    }

    // Lines that arrive while a search runs are searched before it wraps.
    void linesAddedDuringTheSearch()
    {
        LineStore store;
        fill(store, 0, 5000);
        LineSearch search(store);
        search.start(TextMatcher("mark", true), Direction::Forward, 10, 0);
        QCOMPARE(search.step(0), State::Running);
        store.append(QByteArrayView("late mark"));
        QCOMPARE(finish(search), (Result{5000, 5, false}));

        // The same object is started again, just past the match at column 5. The new line arrives
        // before the first step and is still reached without a wrap.
        search.start(TextMatcher("mark", true), Direction::Forward, 5000, 6);
        store.append(QByteArrayView("later mark"));
        QCOMPARE(finish(search), (Result{5001, 6, false}));
        search.start(TextMatcher("mark", true), Direction::Forward, 5001, 7);
        QCOMPARE(finish(search), (Result{5000, 5, true}));
    }

    // A clear while the search runs: one pass over what is there now.
    void clearDuringTheSearch()
    {
        LineStore store;
        for (int i = 0; i < 5000; ++i)
            store.append(QByteArrayView(numberedLine(i, 30)));
        LineSearch search(store);
        search.start(TextMatcher("new", true), Direction::Backward, 4000, 0);
        QCOMPARE(search.step(0), State::Running);
        store.clear();
        store.append(QByteArrayView("x"));
        store.append(QByteArrayView("a new line"));
        QCOMPARE(finish(search), (Result{1, 2, true}));
        store.clear();
        QCOMPARE(search.matchLine(), -1);
    }

    // Many lines take many slices, each a bounded amount of work.
    void searchesInSlices()
    {
        LineStore store;
        for (int i = 0; i < 200000; ++i)
            store.append(QByteArrayView(numberedLine(i, 40)));
        store.append(QByteArrayView("last"));
        LineSearch search(store);
        search.start(TextMatcher("LAST", false), Direction::Forward, 0, 0);
        int slices = 0;
        QCOMPARE(finish(search, &slices), (Result{200000, 0, false}));
        // At most 256 lines a slice means at least 200000 / 256 = 781 slices. One is taken off
        // because finish() doesn't count the slice that ends the search. Larger slices would fail
        // here.
        QVERIFY2(slices >= 200000 / 256 - 1, qPrintable(QString::number(slices)));
    }
};

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstLineSearch)
#include "tst_linesearch.moc"
