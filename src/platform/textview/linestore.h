// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <vector>

// Lines of 8-bit text, one byte per character. Text and line starts live in fixed-size
// chunks, so an append never moves what is stored and costs the same at any size.
// Line breaks are not stored.
class LineStore
{
public:
    // `text` followed by a break, split as a memo splits it: CR LF is one break, a lone CR
    // and a lone LF are one each.
    void append(QByteArrayView text);
    // The same for text: characters beyond Latin-1 become '?', and the line and paragraph
    // separators break lines.
    void append(QStringView text);
    void clear();

    qsizetype lineCount() const { return m_lines; }
    qsizetype lineLength(qsizetype line) const { return qsizetype(end(line) - start(line)); }
    qsizetype maxLineLength() const { return m_maxLength; }
    quint64 byteCount() const { return m_size; }
    // Bytes from `column` on, at most `count` of them (all with -1), appended to `out`.
    void copyLine(qsizetype line, qsizetype column, qsizetype count, QByteArray &out) const;
    QByteArray line(qsizetype line) const;
    // What the chunks take, allocated or not yet written.
    quint64 capacityBytes() const;

private:
    static constexpr int kTextShift = 16;
    static constexpr quint64 kTextChunk = quint64(1) << kTextShift;
    static constexpr int kStartShift = 12;
    static constexpr qsizetype kStartChunk = qsizetype(1) << kStartShift;

    quint64 start(qsizetype line) const
    {
        return m_starts[size_t(line >> kStartShift)][size_t(line & (kStartChunk - 1))];
    }
    quint64 end(qsizetype line) const { return line + 1 < m_lines ? start(line + 1) : m_size; }
    void beginLine();
    void endLine();
    void write(const char *data, size_t count);

    std::vector<std::unique_ptr<char[]>> m_text;
    std::vector<std::unique_ptr<quint64[]>> m_starts;
    quint64 m_size = 0;
    qsizetype m_lines = 0;
    qsizetype m_maxLength = 0;
};
