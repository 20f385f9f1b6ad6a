// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <deque>
#include <limits>
#include <memory>

// Lines of 8-bit text, one byte per character. Text and line starts live in fixed-size
// chunks, so an append never moves what is stored and costs the same at any size.
// A line's break bytes (CR, LF, CR LF) are kept after its text, outside the line, so the
// bytes can be shown as they came. Past its byte budget the store lets go of its oldest chunk
// with every line that starts in it; lines are numbered from the oldest one kept.
class LineStore
{
public:
    // `text` followed by a break, split as a memo splits it: CR LF is one break, a lone CR
    // and a lone LF are one each.
    void append(QByteArrayView text);
    // The same for text: characters beyond Latin-1 become '?', and the line and paragraph
    // separators break lines.
    void append(QStringView text);
    // Bytes added to the newest line (a new line when there is none or it has ended); they
    // hold no breaks.
    void extendLast(QByteArrayView text);
    // Break bytes ending the newest line, kept after its text; an LF may follow a CR later.
    void endLast(QByteArrayView lineEnd);
    void clear();

    // Bytes of text and line starts kept at most (in whole chunks, at least two),
    // beyond the newest line alone.
    void setByteBudget(quint64 bytes);
    quint64 byteBudget() const { return m_budget; }
    // Lines let go of since the last clear.
    qsizetype droppedLines() const { return m_first; }
    // Clears so far: line numbers counted since the last clear start over with each.
    quint64 clears() const { return m_clears; }

    qsizetype lineCount() const { return m_lines - m_first; }
    qsizetype lineLength(qsizetype line) const
    {
        return qsizetype(end(m_first + line) - start(m_first + line));
    }
    qsizetype maxLineLength() const { return m_maxLength; }
    // Bytes of the lines kept, their stored breaks included.
    quint64 byteCount() const { return m_lines > m_first ? m_size - start(m_first) : 0; }
    // Bytes from `column` on, at most `count` of them (all with -1), appended to `out`.
    void copyLine(qsizetype line, qsizetype column, qsizetype count, QByteArray &out) const;
    QByteArray line(qsizetype line) const;
    // The line's bytes from `column` on, as far as they run within one chunk: all of them
    // unless the line crosses into the next chunk. Nothing is copied.
    QByteArrayView piece(qsizetype line, qsizetype column) const;
    // Where the line starts in the run of copyBytes.
    quint64 lineOffset(qsizetype line) const { return start(m_first + line) - firstByte(); }
    // The kept bytes as one run, each line followed by its stored break: `count` bytes from
    // `offset` on, appended to `out`. `firstByte` is the run's offset since the last clear.
    void copyBytes(quint64 offset, qsizetype count, QByteArray &out) const;
    quint64 firstByte() const { return m_lines > m_first ? start(m_first) : m_size; }
    // What the chunks take, allocated or not yet written.
    quint64 capacityBytes() const;

private:
    static constexpr int kTextShift = 16;
    static constexpr quint64 kNoBudget = std::numeric_limits<quint64>::max();
    static constexpr quint64 kTextChunk = quint64(1) << kTextShift;
    static constexpr int kStartShift = 12;
    static constexpr qsizetype kStartChunk = qsizetype(1) << kStartShift;
    static constexpr quint64 kStartBlockBytes = quint64(kStartChunk) * sizeof(quint64);

    // A line's entry is where it starts, with the length of its stored break in the top bits.
    static constexpr int kBreakShift = 62;
    static constexpr quint64 kOffsetMask = (quint64(1) << kBreakShift) - 1;

    // By absolute line number, counted from the first line since the last clear.
    quint64 entry(qsizetype line) const
    {
        const qsizetype i = line - m_startsBase;
        return m_starts[size_t(i >> kStartShift)][size_t(i & (kStartChunk - 1))];
    }
    quint64 start(qsizetype line) const { return entry(line) & kOffsetMask; }
    quint64 breakLength(qsizetype line) const { return entry(line) >> kBreakShift; }
    // Where the line's text ends, before its break.
    quint64 end(qsizetype line) const
    {
        return (line + 1 < m_lines ? start(line + 1) : m_size) - breakLength(line);
    }
    const char *at(quint64 pos) const
    {
        return m_text[size_t((pos - m_textBase) >> kTextShift)].text.get() +
               (pos & (kTextChunk - 1));
    }
    void copyRange(quint64 from, quint64 to, QByteArray &out) const;
    void beginLine();
    void endLine();
    void markLine(quint64 start, qsizetype length, int breakLength);
    void addLine(quint64 start, int breakLength);
    void countLength(quint64 start, qsizetype length);
    void write(const char *data, size_t count);
    void addChunk();
    void dropChunks(size_t room);

    struct Chunk
    {
        std::unique_ptr<char[]> text;
        qsizetype maxLength = 0; // of the lines that start in it
    };
    std::deque<Chunk> m_text;
    std::unique_ptr<char[]> m_spare; // the last chunk let go of, for the next one
    std::deque<std::unique_ptr<quint64[]>> m_starts;
    quint64 m_textBase = 0;     // where m_text's first chunk starts
    qsizetype m_startsBase = 0; // the line of m_starts' first entry
    quint64 m_size = 0;
    qsizetype m_first = 0;
    qsizetype m_lines = 0;
    qsizetype m_maxLength = 0;
    quint64 m_budget = kNoBudget;
    quint64 m_clears = 0;
};
