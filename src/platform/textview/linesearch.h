// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textview/linestore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>

// Finds a run of bytes in 8-bit text; without case, Latin-1 letters match either case, one
// byte one character as the views show them.
class TextMatcher
{
public:
    TextMatcher() = default;
    TextMatcher(QByteArrayView needle, bool matchCase);

    bool isEmpty() const { return m_needle.isEmpty(); }
    qsizetype size() const { return m_needle.size(); }
    // The first match that starts at or after `from` and lies within `text`, or -1.
    qsizetype indexIn(QByteArrayView text, qsizetype from = 0) const;

private:
    QByteArray m_needle; // folded
    std::array<uchar, 256> m_fold{};
    std::array<qsizetype, 256> m_shift{};
};

// A search through a LineStore that works in slices: step() does a bounded amount of work
// and comes back, so a window stays responsive over millions of lines. Matches lie within
// one line. It copes with a store that grows or drops its oldest lines meanwhile: a line
// that was dropped is skipped, the search goes on from the oldest kept line, and new lines
// are searched before the search wraps around.
class LineSearch
{
public:
    enum class State { Idle, Running, Found, NotFound };
    enum class Direction { Forward, Backward };

    explicit LineSearch(const LineStore &store)
        : m_store(store)
    {}

    // Forward: the first match at or after `column` of `line`; backward: the last one that
    // starts before it (a negative column: anywhere in the line). Lines are the store's
    // kept ones; one past the last is allowed. An empty matcher leaves the search idle.
    void start(const TextMatcher &matcher, Direction direction, qsizetype line, qsizetype column);
    void cancel() { m_state = State::Idle; }
    // Searches for about `budgetMs`, or until the search has come to an end.
    State step(int budgetMs);
    State state() const { return m_state; }

    // The match found: its line now, or -1 once that line was dropped.
    qsizetype matchLine() const;
    qsizetype matchColumn() const { return m_column; }
    qsizetype matchLength() const { return m_matcher.size(); }
    // Whether it passed the end (forward) or the start (backward) to get there.
    bool wrapped() const { return m_wrapped; }

private:
    bool searchLine(qsizetype line);
    void restart();

    const LineStore &m_store;
    TextMatcher m_matcher;
    State m_state = State::Idle;
    Direction m_direction = Direction::Forward;
    // Lines counted since the store's last clear, so that they stay put when lines drop.
    qsizetype m_line = 0;
    qsizetype m_column = 0;
    qsizetype m_stop = 0; // the line the search started in
    bool m_wrapped = false;
    quint64 m_clears = 0;
    QByteArray m_buffer; // a line that crosses chunks
};
