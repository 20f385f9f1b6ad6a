// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/textview/linestore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighs = 0x8080808080808080ull;

constexpr bool hasByte(quint64 word, unsigned char byte)
{
    const quint64 x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// The first CR or LF, eight bytes at a time: received text has few of them.
const char *findBreak(const char *p, const char *end)
{
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (hasByte(word, '\n') || hasByte(word, '\r'))
            break;
        p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Fresh memory costs a page fault per page at its first write; one call maps the chunk's
// pages at once, about a third cheaper while a store fills at full speed.
void prefault(char *memory, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(page - 1);
    // Older kernels refuse the advice; the pages then come one by one as before.
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(memory);
    Q_UNUSED(bytes);
#endif
}

} // namespace

void LineStore::append(QByteArrayView text)
{
    // The bytes are stored as they came, breaks and all, in one go; the lines are marked after.
    const quint64 base = m_size;
    write(text.data(), size_t(text.size()));
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = begin;
    for (;;) {
        const char *brk = findBreak(p, end);
        const int length =
            brk == end ? 0 : (brk[0] == '\r' && brk + 1 < end && brk[1] == '\n' ? 2 : 1);
        markLine(base + quint64(p - begin), qsizetype(brk - p), length);
        if (brk == end)
            break;
        p = brk + length;
        // A CR at the very end pairs with the break that follows every appended text.
        if (p == end && length == 1 && brk[0] == '\r')
            break;
    }
    dropChunks(0);
}

void LineStore::append(QStringView text)
{
    char buffer[512];
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (;;) {
        beginLine();
        size_t used = 0;
        while (p < end && !isBreak(*p)) {
            buffer[used++] = *p <= 0xff ? char(*p) : '?';
            // A character beyond the basic plane is one '?', as everywhere text becomes bytes.
            if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1]))
                ++p;
            ++p;
            if (used == sizeof buffer) {
                write(buffer, used);
                used = 0;
            }
        }
        write(buffer, used);
        endLine();
        if (p == end)
            return;
        const char16_t brk = *p++;
        // Line and paragraph separators are no bytes: nothing is kept of them.
        if (brk == u'\r' && p < end && *p == u'\n') {
            endLast("\r\n");
            ++p;
        } else if (brk == u'\r' || brk == u'\n') {
            endLast(brk == u'\r' ? "\r" : "\n");
            if (p == end && brk == u'\r')
                return;
        }
    }
}

void LineStore::extendLast(QByteArrayView text)
{
    if (m_lines == m_first || breakLength(m_lines - 1) > 0) {
        append(text);
        return;
    }
    write(text.data(), size_t(text.size()));
    endLine();
}

void LineStore::endLast(QByteArrayView lineEnd)
{
    if (m_lines == m_first || lineEnd.isEmpty())
        return;
    write(lineEnd.data(), size_t(lineEnd.size()));
    const qsizetype i = m_lines - 1 - m_startsBase;
    m_starts.back()[size_t(i & (kStartChunk - 1))] += quint64(lineEnd.size()) << kBreakShift;
}

void LineStore::clear()
{
    ++m_clears;
    m_text.clear();
    m_spare.reset();
    m_starts.clear();
    m_textBase = 0;
    m_startsBase = 0;
    m_size = 0;
    m_first = 0;
    m_lines = 0;
    m_maxLength = 0;
}

void LineStore::setByteBudget(quint64 bytes)
{
    m_budget = std::max(bytes, 2 * kTextChunk);
    dropChunks(0);
}

void LineStore::beginLine()
{
    addLine(m_size, 0);
    dropChunks(0);
}

void LineStore::endLine()
{
    const qsizetype line = m_lines - 1;
    countLength(start(line), qsizetype(end(line) - start(line)));
}

// A line whose bytes are stored already: `length` bytes of text from `start`, then its break.
void LineStore::markLine(quint64 start, qsizetype length, int breakLength)
{
    addLine(start, breakLength);
    countLength(start, length);
}

void LineStore::addLine(quint64 start, int breakLength)
{
    const qsizetype i = m_lines - m_startsBase;
    if (size_t(i >> kStartShift) == m_starts.size())
        m_starts.push_back(std::make_unique_for_overwrite<quint64[]>(size_t(kStartChunk)));
    m_starts.back()[size_t(i & (kStartChunk - 1))] = start | quint64(breakLength) << kBreakShift;
    ++m_lines;
    // Every line starts in a chunk that is there, so it has a chunk to count its length.
    if (start == m_textBase + m_text.size() * kTextChunk)
        addChunk();
}

void LineStore::countLength(quint64 start, qsizetype length)
{
    Chunk &chunk = m_text[size_t((start - m_textBase) >> kTextShift)];
    chunk.maxLength = std::max(chunk.maxLength, length);
    m_maxLength = std::max(m_maxLength, length);
}

void LineStore::write(const char *data, size_t count)
{
    while (count > 0) {
        const auto offset = size_t(m_size & (kTextChunk - 1));
        if (offset == 0 && m_size == m_textBase + m_text.size() * kTextChunk)
            addChunk();
        const size_t n = std::min(count, size_t(kTextChunk) - offset);
        std::memcpy(m_text.back().text.get() + offset, data, n);
        data += n;
        count -= n;
        m_size += n;
    }
}

void LineStore::addChunk()
{
    dropChunks(1);
    Chunk chunk;
    if (m_spare) {
        chunk.text = std::move(m_spare);
    } else {
        chunk.text = std::make_unique_for_overwrite<char[]>(size_t(kTextChunk));
        prefault(chunk.text.get(), kTextChunk);
    }
    m_text.push_back(std::move(chunk));
}

// Lets go of the oldest text chunk or block of line starts, whichever holds older lines,
// until `room` more text chunks fit the budget. Lines go whole with the chunk they start in,
// so the newest line is kept: it may be longer than the budget, and goes once a newer line
// starts.
void LineStore::dropChunks(size_t room)
{
    bool dropped = false;
    while (m_lines > 0 &&
           (m_text.size() + room) * kTextChunk + m_starts.size() * kStartBlockBytes > m_budget) {
        // The first line past the oldest block of starts, or that starts past the oldest text
        // chunk: line starts only grow.
        const quint64 cut = m_textBase + kTextChunk;
        qsizetype first = m_startsBase + kStartChunk;
        if (m_text.size() > 1 && start(m_lines - 1) >= cut) {
            qsizetype lo = m_first;
            qsizetype hi = m_lines - 1;
            while (lo < hi) {
                const qsizetype mid = lo + (hi - lo) / 2;
                if (start(mid) < cut)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            first = std::min(first, lo);
        }
        if (first >= m_lines)
            break;
        m_first = first;
        while (m_first - m_startsBase >= kStartChunk) {
            m_starts.pop_front();
            m_startsBase += kStartChunk;
        }
        while (m_text.size() > 1 && start(m_first) >= m_textBase + kTextChunk) {
            m_spare = std::move(m_text.front().text);
            m_text.pop_front();
            m_textBase += kTextChunk;
        }
        dropped = true;
    }
    if (dropped) {
        m_maxLength = 0;
        for (const Chunk &chunk : m_text)
            m_maxLength = std::max(m_maxLength, chunk.maxLength);
    }
}

void LineStore::copyLine(qsizetype line, qsizetype column, qsizetype count, QByteArray &out) const
{
    if (line < 0 || line >= lineCount())
        return;
    line += m_first;
    const quint64 lineEnd = end(line);
    quint64 from = std::min(start(line) + quint64(std::max<qsizetype>(column, 0)), lineEnd);
    const quint64 to = count < 0 ? lineEnd : std::min(from + quint64(count), lineEnd);
    copyRange(from, to, out);
}

void LineStore::copyBytes(quint64 offset, qsizetype count, QByteArray &out) const
{
    const quint64 from = std::min(firstByte() + offset, m_size);
    copyRange(from, std::min(from + quint64(std::max<qsizetype>(count, 0)), m_size), out);
}

void LineStore::copyRange(quint64 from, quint64 to, QByteArray &out) const
{
    out.reserve(out.size() + qsizetype(to - from));
    while (from < to) {
        const auto offset = size_t(from & (kTextChunk - 1));
        const auto n = qsizetype(std::min<quint64>(to - from, kTextChunk - offset));
        out.append(at(from), n);
        from += quint64(n);
    }
}

QByteArrayView LineStore::piece(qsizetype line, qsizetype column) const
{
    if (line < 0 || line >= lineCount())
        return {};
    line += m_first;
    const quint64 lineEnd = end(line);
    const quint64 from = std::min(start(line) + quint64(std::max<qsizetype>(column, 0)), lineEnd);
    if (from == lineEnd)
        return {};
    const quint64 chunkEnd = (from | (kTextChunk - 1)) + 1;
    return {at(from), qsizetype(std::min(lineEnd, chunkEnd) - from)};
}

QByteArray LineStore::line(qsizetype line) const
{
    QByteArray out;
    copyLine(line, 0, -1, out);
    return out;
}

quint64 LineStore::capacityBytes() const
{
    return (m_text.size() + (m_spare ? 1 : 0)) * kTextChunk + m_starts.size() * kStartBlockBytes;
}
