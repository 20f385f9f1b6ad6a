// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/textview/textview.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kHexBytes = 16;
constexpr int kOffsetDigits = 8;
// Offset, two blanks, "hh " per byte with one more blank after the eighth.
constexpr qsizetype kHexColumns = kOffsetDigits + 2 + kHexBytes * 3 + 1;
// An endless line without line ends (binary data, or line ends removed) wraps here, so that
// the newest line stays within the scrollback.
constexpr qsizetype kLongestSplitLine = qsizetype(1) << 16;

// Returns end when there is no break, so the result may only be read after comparing it with the
// end of the data.
const char *findBreak(const char *p, const char *end)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

} // namespace

qsizetype TTextView::rows() const
{
    if (!m_hexView)
        return m_store.lineCount();
    // Rounds up, so a partly filled last row counts: 17 bytes make 2 rows, 0 bytes none.
    return qsizetype((m_store.byteCount() + kHexBytes - 1) / kHexBytes);
}

qsizetype TTextView::rowLength(qsizetype row) const
{
    if (!m_hexView)
        return m_store.lineLength(row);
    // Built in full just to be measured; a row out of range adds nothing and gives 0.
    QByteArray out;
    hexRow(row, out);
    return out.size();
}

qsizetype TTextView::maxRowLength() const
{
    // A hex row normally has 59 + 1 + 16 = 76 columns. The 83 given here leave room for offsets of
    // more than eight digits.
    return m_hexView ? kHexColumns + kHexBytes + 8 : m_store.maxLineLength();
}

void TTextView::copyRow(qsizetype row, qsizetype column, qsizetype count, QByteArray &out) const
{
    if (!m_hexView) {
        m_store.copyLine(row, column, count, out);
        return;
    }
    QByteArray text;
    hexRow(row, text);
    // A count of -1 takes the rest of the row, which row() relies on.
    out.append(text.mid(column, count));
}

QByteArray TTextView::row(qsizetype row) const
{
    QByteArray out;
    copyRow(row, 0, -1, out);
    return out;
}

void TTextView::hexRow(qsizetype row, QByteArray &out) const
{
    if (row < 0 || row >= rows())
        return;
    QByteArray bytes;
    m_store.copyBytes(quint64(row) * kHexBytes, kHexBytes, bytes);
    // Only the printed offset includes firstByte(); the bytes above are fetched by row alone.
    const quint64 offset = m_store.firstByte() + quint64(row) * kHexBytes;
    QByteArray text = QByteArray::number(offset, 16).toUpper().rightJustified(kOffsetDigits, '0');
    text += "  ";
    static constexpr char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < kHexBytes; ++i) {
        if (i < bytes.size()) {
            text += digits[uchar(bytes[i]) >> 4];
            text += digits[uchar(bytes[i]) & 15];
            text += ' ';
        } else {
            // Blanks stand in for the bytes a short last row lacks, so that its text still starts
            // in the same column.
            text += "   ";
        }
        if (i == kHexBytes / 2 - 1)
            text += ' ';
    }
    text += ' ';
    for (const char c : std::as_const(bytes))
        text += uchar(c) >= 0x20 && uchar(c) < 0x7f ? c : '.';
    out += text;
}

TTextView::Position TTextView::hexPosition(quint64 offset) const
{
    // The text part starts after one more blank, at column 60. Offset 35 is thus row 2, column 63.
    return {qsizetype(offset / kHexBytes), kHexColumns + 1 + qsizetype(offset % kHexBytes)};
}

void TTextView::setHexView(bool on)
{
    if (on == m_hexView)
        return;
    m_hexView = on;
    modeChanged();
}

void TTextView::setSplitAtLineEnds(bool on)
{
    if (on == m_split)
        return;
    m_split = on;
    // Closes the line in progress and hands it to the sink. Left open, it would make the next
    // appendSplit() extend whatever line is last by then.
    endSplitLine();
    modeChanged();
}

void TTextView::setPaused(bool on)
{
    if (on == m_paused)
        return;
    m_paused = on;
    // Reset before pausedNoteRect(), whose width depends on the number.
    m_pausedBytes = 0;
    if (on)
        viewport()->update(pausedNoteRect());
    else
        viewport()->update();
    // Catches up at once, or shows the mark.
    sync();
    emit modesChanged();
}

// Rows now show other text: positions and what is on screen start over.
void TTextView::modeChanged()
{
    m_anchor = m_cursor = {};
    m_shown = 0;
    if (!m_follow)
        m_top = std::min(m_top, std::max<qsizetype>(0, rowCount() - 1));
    updateScrollBars(true);
    viewport()->update();
    sync();
    emit modesChanged();
}

// Cuts incoming bytes into lines at LF, CR or CR LF and leaves the last line open for the next
// call. "ab\r\ncd" stores "ab" with its line end and then opens "cd". The stamp goes in front of
// each new line.
void TTextView::appendSplit(QByteArrayView bytes, QByteArrayView stamp)
{
    if (m_paused)
        m_pausedBytes += bytes.size();
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // The LF of a CR LF that came apart between two reads.
    if (m_pendingCR && p < end) {
        // "ab\r" followed by "\ncd" is one line end, not two: the LF joins the finished line
        // instead of starting an empty one. Any other byte means the CR stood alone.
        if (*p == '\n')
            m_store.endLast(QByteArrayView(p++, 1));
        m_pendingCR = false;
    }
    while (p < end) {
        qsizetype room = kLongestSplitLine;
        if (m_openLine) {
            // An open line of 65530 bytes takes 6 more. At the limit it is closed without a line
            // end and the rest starts a new line.
            room -= m_store.lineLength(m_store.lineCount() - 1);
            if (room <= 0) {
                endSplitLine();
                room = kLongestSplitLine;
            }
        }
        const char *brk = findBreak(p, p + std::min(room, qsizetype(end - p)));
        const QByteArrayView text(p, brk - p);
        if (m_openLine) {
            m_store.extendLast(text);
        } else {
            QByteArray line(stamp.data(), stamp.size());
            line.append(text.data(), text.size());
            m_store.append(QByteArrayView(line));
            m_openLine = true;
        }
        // The end is tested first because it must not be read. Another byte here means the room
        // ran out, and the next round closes the full line.
        if (brk == end || (*brk != '\r' && *brk != '\n')) {
            p = brk;
            continue;
        }
        // Must precede the CR test, since it clears m_pendingCR, which that test may set.
        endSplitLine();
        const char *lineEnd = brk;
        if (*brk == '\r') {
            if (brk + 1 == end)
                m_pendingCR = true;
            else if (brk[1] == '\n')
                ++brk;
        }
        m_store.endLast(QByteArrayView(lineEnd, brk + 1));
        p = brk + 1;
    }
    appended();
}

QByteArray TTextView::openSplitLine() const
{
    return m_openLine ? m_store.line(m_store.lineCount() - 1) : QByteArray();
}

// The newest line is complete: it has its line end, or what comes next starts another.
void TTextView::endSplitLine()
{
    m_pendingCR = false;
    if (!m_openLine)
        return;
    // Cleared before the sink runs, so that openSplitLine() called from there finds no open line.
    m_openLine = false;
    if (m_splitLineSink) {
        m_sinkBuffer.clear();
        m_store.copyLine(m_store.lineCount() - 1, 0, -1, m_sinkBuffer);
        m_splitLineSink(m_sinkBuffer);
    }
}

QString TTextView::pausedNote() const
{
    return QStringLiteral("Paused: %1 bytes since").arg(m_pausedBytes);
}

QRect TTextView::pausedNoteRect() const
{
    const int width = QFontMetrics(m_drawFont).horizontalAdvance(pausedNote()) + 4 * kMargin;
    const QRect area = viewport()->rect();
    // Room for the count to grow by a few digits.
    return QRect(area.right() - width - 8 * kMargin, area.top(), width + 8 * kMargin,
                 m_lineHeight + 2 * kTopMargin);
}

void TTextView::paintPausedNote(QPainter &p)
{
    // Drops part of the spare width, keeping the box inside the area that pausedNoteRect() gives
    // for repainting.
    const QRect box = pausedNoteRect().adjusted(4 * kMargin, 0, 0, 0);
    p.fillRect(box, palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    p.setFont(m_drawFont);
    p.drawText(box, Qt::AlignCenter, pausedNote());
}
