// SPDX-License-Identifier: GPL-3.0-or-later
// Find in TTextView: the match shown and the marks on the other matches on screen.
#include "platform/textview/textview.h"

#include <QPainter>
#include <QScrollBar>

void TTextView::setFindHighlight(const TextMatcher &matcher)
{
    m_find = matcher;
    viewport()->update();
}

void TTextView::showMatch(qsizetype line, qsizetype column, qsizetype length)
{
    if (line < 0 || line >= m_store.lineCount())
        return;
    Position from{line, column};
    Position to{line, column + length};
    if (m_hexView && length > 0) {
        const quint64 offset = m_store.lineOffset(line) + quint64(column);
        from = hexPosition(offset);
        to = hexPosition(offset + quint64(length) - 1);
        ++to.column;
    }
    // The bar catches up with the tail before the view lets go of it.
    updateScrollBars(true);
    m_follow = false;
    setSelection(from, to);
    ensureVisible(m_cursor);
    ensureVisible(m_anchor);
    // Scrolling to a match on the last page would have made it follow again.
    m_follow = false;
}

// Only the rows on screen are searched, so the cost does not grow with the store. Drawn
// before the text, which is then drawn over them as always.
void TTextView::paintMatches(QPainter &p, const QRect &rect, qreal left)
{
    if (m_find.isEmpty() || m_hexView)
        return;
    const QColor mark(255, 150, 0, 130);
    const qsizetype size = m_find.size();
    const qreal right = viewport()->width();
    const qsizetype header = headerRows();
    QByteArray &bytes = m_lineBuffer;
    int y = kTopMargin;
    for (qsizetype row = m_top; row < rowCount() && y <= rect.bottom(); ++row, y += m_lineHeight) {
        if (y + m_lineHeight <= rect.top() || row < header)
            continue;
        const qsizetype line = row - header;
        // The columns that show, and a match's width more on either side.
        qsizetype first = 0;
        qsizetype count = -1;
        if (m_uniform) {
            const qreal advance = m_advance[0];
            first = std::max<qsizetype>(0, qsizetype(-left / advance) - size);
            count = qsizetype((right - left) / advance) - first + 2 * size + 1;
        }
        bytes.clear();
        m_store.copyLine(line, first, count, bytes);
        qreal x = left + (m_uniform ? qreal(first) * m_advance[0] : 0);
        qsizetype column = 0;
        const auto advanceTo = [&](qsizetype to) {
            for (; column < to; ++column)
                x += advanceOf(uchar(bytes.at(column)));
        };
        for (qsizetype at = m_find.indexIn(bytes); at >= 0 && x <= right;
             at = m_find.indexIn(bytes, at + size)) {
            advanceTo(at);
            const qreal from = x;
            advanceTo(at + size);
            if (x >= 0)
                p.fillRect(QRectF(from, y, x - from, m_lineHeight), mark);
        }
    }
}
