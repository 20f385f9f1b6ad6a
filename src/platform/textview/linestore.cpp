// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/textview/linestore.h"

#include <algorithm>
#include <cstring>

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

} // namespace

void LineStore::append(QByteArrayView text)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    for (;;) {
        const char *brk = findBreak(p, end);
        beginLine();
        write(p, size_t(brk - p));
        endLine();
        if (brk == end)
            return;
        // A CR at the very end pairs with the break that follows every appended text.
        if (*brk == '\r' && (brk + 1 == end || brk[1] == '\n')) {
            if (++brk == end)
                return;
        }
        p = brk + 1;
    }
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
        if (*p == u'\r' && (p + 1 == end || p[1] == u'\n')) {
            if (++p == end)
                return;
        }
        ++p;
    }
}

void LineStore::clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_starts.clear();
    m_starts.shrink_to_fit();
    m_size = 0;
    m_lines = 0;
    m_maxLength = 0;
}

void LineStore::beginLine()
{
    const auto slot = size_t(m_lines >> kStartShift);
    if (slot == m_starts.size())
        m_starts.push_back(std::make_unique_for_overwrite<quint64[]>(size_t(kStartChunk)));
    m_starts[slot][size_t(m_lines & (kStartChunk - 1))] = m_size;
    ++m_lines;
}

void LineStore::endLine()
{
    m_maxLength = std::max(m_maxLength, lineLength(m_lines - 1));
}

void LineStore::write(const char *data, size_t count)
{
    while (count > 0) {
        const auto slot = size_t(m_size >> kTextShift);
        if (slot == m_text.size())
            m_text.push_back(std::make_unique_for_overwrite<char[]>(size_t(kTextChunk)));
        const auto offset = size_t(m_size & (kTextChunk - 1));
        const size_t n = std::min(count, size_t(kTextChunk) - offset);
        std::memcpy(m_text[slot].get() + offset, data, n);
        data += n;
        count -= n;
        m_size += n;
    }
}

void LineStore::copyLine(qsizetype line, qsizetype column, qsizetype count, QByteArray &out) const
{
    if (line < 0 || line >= m_lines)
        return;
    const quint64 lineEnd = end(line);
    quint64 from = std::min(start(line) + quint64(std::max<qsizetype>(column, 0)), lineEnd);
    quint64 to = count < 0 ? lineEnd : std::min(from + quint64(count), lineEnd);
    out.reserve(out.size() + qsizetype(to - from));
    while (from < to) {
        const auto offset = size_t(from & (kTextChunk - 1));
        const auto n = qsizetype(std::min<quint64>(to - from, kTextChunk - offset));
        out.append(m_text[size_t(from >> kTextShift)].get() + offset, n);
        from += quint64(n);
    }
}

QByteArray LineStore::line(qsizetype line) const
{
    QByteArray out;
    copyLine(line, 0, -1, out);
    return out;
}

quint64 LineStore::capacityBytes() const
{
    return m_text.size() * kTextChunk + m_starts.size() * quint64(kStartChunk) * sizeof(quint64);
}
