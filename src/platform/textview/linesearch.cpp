// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/textview/linesearch.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// Work between two looks at the clock.
constexpr int kLinesPerLook = 256;
// Counted beside the lines so that a few huge lines bring on a look at the clock as surely as many
// short ones.
constexpr qsizetype kBytesPerLook = qsizetype(1) << 18;

uchar foldLatin1(uchar c)
{
    // Latin-1's capitals sit 32 below their small letters; × (0xD7) has no small form.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7))
        return uchar(c + 0x20);
    // ß (0xDF) and ÿ (0xFF) have no partner within Latin-1 and so match only themselves.
    return c;
}

} // namespace

TextMatcher::TextMatcher(QByteArrayView needle, bool matchCase)
{
    // One table folds both needle and text, so indexIn() compares bytes the same way with or
    // without case; matching case makes it the identity.
    for (int c = 0; c < 256; ++c)
        m_fold[size_t(c)] = matchCase ? uchar(c) : foldLatin1(uchar(c));
    m_needle.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i)
        m_needle[i] = char(m_fold[uchar(needle[i])]);
    // Horspool: how far the window may move when its last byte is `c`.
    m_shift.fill(m_needle.size());
    // Later positions overwrite earlier ones, so the smallest move wins, and the last byte is left
    // out, or its move would be 0. "abcab" gives a 1, b 3, c 2, and 5 for the rest.
    for (qsizetype i = 0; i + 1 < m_needle.size(); ++i)
        m_shift[uchar(m_needle[i])] = m_needle.size() - 1 - i;
}

qsizetype TextMatcher::indexIn(QByteArrayView text, qsizetype from) const
{
    const qsizetype m = m_needle.size();
    // Without this, needle[m - 1] would read before the needle.
    if (m == 0)
        return -1;
    const auto *data = reinterpret_cast<const uchar *>(text.data());
    const auto *needle = reinterpret_cast<const uchar *>(m_needle.constData());
    const uchar last = needle[m - 1];
    for (qsizetype i = std::max<qsizetype>(from, 0); i + m <= text.size();) {
        const uchar c = m_fold[data[i + m - 1]];
        if (c == last) {
            qsizetype j = 0;
            while (j < m - 1 && m_fold[data[i + j]] == needle[j])
                ++j;
            if (j == m - 1)
                return i;
        }
        // The move depends on the window's last byte alone, match or not. "abcab" in "xxcabcab":
        // the first window ends in b and fails, b moves it by 3, and the match is at 3.
        i += m_shift[c];
    }
    return -1;
}

void LineSearch::start(const TextMatcher &matcher, Direction direction, qsizetype line,
                       qsizetype column)
{
    m_matcher = matcher;
    m_direction = direction;
    m_clears = m_store.clears();
    m_line = m_stop = m_store.droppedLines() + std::clamp<qsizetype>(line, 0, m_store.lineCount());
    m_column = column;
    m_wrapped = false;
    m_state = matcher.isEmpty() ? State::Idle : State::Running;
}

// After a clear the old positions mean nothing: one whole pass over what is there now.
void LineSearch::restart()
{
    m_clears = m_store.clears();
    const bool forward = m_direction == Direction::Forward;
    m_line = forward ? 0 : m_store.lineCount() - 1;
    m_stop = forward ? m_store.lineCount() - 1 : 0;
    m_column = forward ? 0 : -1;
    // Counting as wrapped already makes step() end at m_stop instead of going round once more.
    m_wrapped = true;
}

qsizetype LineSearch::matchLine() const
{
    // The clear count must agree first: after a clear, line numbers start over and m_line could
    // name an unrelated line.
    if (m_state != State::Found || m_clears != m_store.clears() || m_line < m_store.droppedLines())
        return -1;
    return m_line - m_store.droppedLines();
}

LineSearch::State LineSearch::step(int budgetMs)
{
    if (m_state != State::Running)
        return m_state;
    QElapsedTimer clock;
    clock.start();
    const bool forward = m_direction == Direction::Forward;
    int lines = 0;
    qsizetype bytes = 0;
    for (;;) {
        if (m_clears != m_store.clears())
            restart();
        // Read anew on each round, as the store may have changed since the last step.
        const qsizetype first = m_store.droppedLines();
        const qsizetype end = first + m_store.lineCount();
        if (forward) {
            if (m_line < first) {
                m_line = first;
                m_column = 0;
            }
            if (m_line >= end && !m_wrapped) {
                m_wrapped = true;
                m_line = first;
                m_column = 0;
            }
            // The first test also ends the search in an empty store, or when it started one past
            // the last line and m_stop is never passed.
            if (m_line >= end || (m_wrapped && m_line > m_stop))
                return m_state = State::NotFound;
        } else {
            if (m_line >= end) {
                m_line = end - 1;
                m_column = -1;
            }
            if (m_line < first && !m_wrapped) {
                m_wrapped = true;
                m_line = end - 1;
                m_column = -1;
            }
            if (m_line < first || (m_wrapped && m_line < m_stop))
                return m_state = State::NotFound;
        }
        // A line found again after wrapping is searched whole.
        if (m_wrapped && m_line == m_stop)
            m_column = forward ? 0 : -1;
        if (searchLine(m_line - first))
            return m_state = State::Found;
        bytes += m_store.lineLength(m_line - first);
        m_line += forward ? 1 : -1;
        m_column = forward ? 0 : -1;
        if (++lines >= kLinesPerLook || bytes >= kBytesPerLook) {
            // The budget is checked only here, so even a budget of 0 gets through 256 lines or 256
            // KiB unless the search ends sooner. The state stays Running, and the next step goes
            // on from m_line.
            if (clock.elapsed() >= budgetMs)
                return m_state;
            lines = 0;
            bytes = 0;
        }
    }
}

bool LineSearch::searchLine(qsizetype line)
{
    const qsizetype length = m_store.lineLength(line);
    if (length < m_matcher.size())
        return false;
    QByteArrayView text = m_store.piece(line, 0);
    // The piece stops at the chunk's end; a line that crosses is joined in the buffer, so a match
    // across the border isn't missed.
    if (text.size() < length) {
        m_buffer.clear();
        m_store.copyLine(line, 0, -1, m_buffer);
        text = m_buffer;
    }
    if (m_direction == Direction::Forward) {
        const qsizetype at = m_matcher.indexIn(text, m_column);
        if (at < 0)
            return false;
        m_column = at;
        return true;
    }
    // The last match that starts before the limit.
    const qsizetype limit = m_column < 0 ? length : m_column;
    qsizetype found = -1;
    // Moving on by one byte keeps overlapping matches: "aa" in "aaaa" with limit 2 is seen at 0
    // and 1, and 1 is kept.
    for (qsizetype at = m_matcher.indexIn(text); at >= 0 && at < limit;
         at = m_matcher.indexIn(text, at + 1))
        found = at;
    if (found < 0)
        return false;
    m_column = found;
    return true;
}
