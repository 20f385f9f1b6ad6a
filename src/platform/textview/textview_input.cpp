// SPDX-License-Identifier: GPL-3.0-or-later
// Selection, keyboard, mouse and the context menu of TTextView.
#include "platform/textview/textview.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

namespace {

// Interval of m_dragTimer while the mouse is held outside the view. mouseMoveEvent() starts it
// only when it is idle, so steady mouse movement does not keep pushing the next tick back.
constexpr int kDragScrollMs = 50;

enum class Motion {
    PrevChar,
    NextChar,
    PrevLine,
    NextLine,
    LineStart,
    LineEnd,
    First,
    Last,
    PrevPage,
    NextPage
};

// One motion with its two standard keys: either key picks the row, and a match on the second one
// tells moveCursor() to keep the anchor.
struct MotionKey
{
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    Motion motion;
};

// Searched from the top, first match wins. The block keys share the line motions, since a line is
// the largest unit the cursor knows between a character and a page.
constexpr MotionKey kMotionKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::PrevChar},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextChar},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PrevLine},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextLine},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::LineStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::LineEnd},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Motion::LineStart},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Motion::LineEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::First},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::Last},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PrevPage},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
};

// Any byte above the blank except DEL counts, so punctuation and 0x80 to 0xff belong to a word.
// Without the cast, a signed char would make those high bytes negative and end the word.
bool isWordByte(char c)
{
    return uchar(c) > 0x20 && uchar(c) != 0x7f;
}

// A menu shows what follows the tab in its shortcut column. This is display only: the action gets
// no shortcut, and keyPressEvent() handles the keys itself.
QString withShortcut(const QString &text, QKeySequence::StandardKey key)
{
    return text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

// Forces a position into the store. The line comes first because the column limit depends on it,
// and a column equal to the line length is allowed, as the cursor may stand after the last byte.
// With three lines, {7, 0} becomes {2, 0}; an empty store gives {}.
TTextView::Position TTextView::clamped(Position pos) const
{
    const qsizetype lines = m_store.lineCount();
    if (lines == 0)
        return {};
    pos.line = std::clamp<qsizetype>(pos.line, 0, lines - 1);
    pos.column = std::clamp<qsizetype>(pos.column, 0, m_store.lineLength(pos.line));
    return pos;
}

// The anchor may lie after the cursor; the ends are clamped but not put in order. Nothing scrolls
// here, so a caller that wants the selection seen calls ensureVisible() afterwards, as showMatch()
// does.
void TTextView::setSelection(Position anchor, Position cursor)
{
    m_anchor = clamped(anchor);
    m_cursor = clamped(cursor);
    selectionChanged();
}

void TTextView::selectAll()
{
    // -1 for an empty store. The test below then keeps lineLength() from being asked about that
    // line, and clamped() turns both ends into {}.
    const qsizetype last = m_store.lineCount() - 1;
    setSelection({}, {last, last >= 0 ? m_store.lineLength(last) : 0});
}

void TTextView::selectionChanged()
{
    viewport()->update();
}

// Takes viewport coordinates, which may lie outside the view during a drag, and returns the
// nearest boundary between two bytes.
TTextView::Position TTextView::positionAt(QPoint point) const
{
    const qsizetype lines = m_store.lineCount();
    if (lines == 0)
        return {};
    const int dy = point.y() - kTopMargin;
    // Integer division rounds towards zero, which would put points just above the top into row 0.
    // The first branch rounds down instead: with a line height of 16, dy of -1 and -16 give row
    // -1, and -17 gives row -2.
    const qsizetype row = dy < 0 ? -1 - (-dy - 1) / m_lineHeight : dy / m_lineHeight;
    if (m_top + row < headerRows())
        return {};
    const qsizetype line = std::clamp<qsizetype>(m_top + row - headerRows(), 0, lines - 1);
    const qreal target = point.x() - kMargin + horizontalScrollBar()->value();
    const qsizetype length = m_store.lineLength(line);
    if (m_uniform) {
        // Adding a half picks the nearer edge of the character: with an advance of 8, a target of
        // 11 gives column 1 and 12 gives column 2. A negative target is clamped to 0.
        const auto column = qsizetype(std::floor(target / m_advance[0] + 0.5));
        return {line, std::clamp<qsizetype>(column, 0, length)};
    }
    // With differing widths the line is walked from its start, using the same half-character rule
    // as above.
    QByteArray bytes;
    m_store.copyLine(line, 0, -1, bytes);
    qreal x = 0;
    for (qsizetype column = 0; column < bytes.size(); ++column) {
        const qreal advance = advanceOf(uchar(bytes.at(column)));
        if (x + advance / 2 > target)
            return {line, column};
        x += advance;
    }
    return {line, length};
}

// Scrolls as little as possible: a position already on screen moves nothing. With 20 visible lines
// and the bar at 0, row 25 sets it to 6, which makes that row the last one shown.
void TTextView::ensureVisible(Position pos)
{
    // Needed first, since a scroll bar cuts setValue() to its range and a line added lately could
    // lie beyond the old one.
    updateScrollBars(true);
    QScrollBar *v = verticalScrollBar();
    const int page = visibleLines();
    const qsizetype row = pos.line + headerRows();
    if (row < v->value())
        v->setValue(int(row));
    else if (row >= v->value() + page)
        v->setValue(int(row - page + 1));
    QScrollBar *h = horizontalScrollBar();
    const int x = int(columnX(pos.line, pos.column));
    const int width = viewport()->width() - 2 * kMargin;
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + width)
        h->setValue(x - width);
}

void TTextView::moveTo(Position pos, bool extend)
{
    m_cursor = clamped(pos);
    // Copied after clamping, so that without extend both ends are equal and the selection is
    // empty.
    if (!extend)
        m_anchor = m_cursor;
    ensureVisible(m_cursor);
    selectionChanged();
}

bool TTextView::moveCursor(QKeyEvent *event)
{
    const auto key =
        std::find_if(std::begin(kMotionKeys), std::end(kMotionKeys), [event](const MotionKey &k) {
            return event->matches(k.move) || event->matches(k.select);
        });
    if (key == std::end(kMotionKeys))
        return false;
    const bool extend = event->matches(key->select);
    const qsizetype lines = m_store.lineCount();
    Position pos = m_cursor;
    const auto lineEnd = [this](qsizetype line) { return m_store.lineLength(line); };
    switch (key->motion) {
    // At column 0 the step goes to the end of the line before; at the very start nothing changes.
    case Motion::PrevChar:
        if (pos.column > 0)
            --pos.column;
        else if (pos.line > 0)
            pos = {pos.line - 1, lineEnd(pos.line - 1)};
        break;
    case Motion::NextChar:
        // The test on lines comes first so that an empty store is never asked for the length of a
        // line.
        if (lines > 0 && pos.column < lineEnd(pos.line))
            ++pos.column;
        else if (pos.line + 1 < lines)
            pos = {pos.line + 1, 0};
        break;
    case Motion::PrevLine:
        --pos.line;
        break;
    case Motion::NextLine:
        ++pos.line;
        break;
    case Motion::LineStart:
        pos.column = 0;
        break;
    case Motion::LineEnd:
        pos.column = lines > 0 ? lineEnd(pos.line) : 0;
        break;
    case Motion::First:
        pos = {};
        break;
    case Motion::Last:
        pos = {lines - 1, lines > 0 ? lineEnd(lines - 1) : 0};
        break;
    case Motion::PrevPage:
        pos.line -= visibleLines();
        break;
    case Motion::NextPage:
        pos.line += visibleLines();
        break;
    }
    moveTo(pos, extend);
    return true;
}

void TTextView::keyPressEvent(QKeyEvent *event)
{
    // Qt overloads this comparison of a key event with a standard key to call matches(), so the
    // platform's own bindings apply.
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
    } else if (moveCursor(event)) {
        event->accept();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Opens the drag that mouseMoveEvent() extends and mouseReleaseEvent() ends. With Shift the
    // old anchor stays, so the click extends the selection.
    m_dragging = true;
    m_dragPoint = event->position().toPoint();
    moveTo(positionAt(m_dragPoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TTextView::mouseMoveEvent(QMouseEvent *event)
{
    // Drops moves that no left press here began, and those that come after the button was let go
    // unnoticed.
    if (!m_dragging || !event->buttons().testFlag(Qt::LeftButton))
        return;
    // Runs before the test below because it stores the new point in m_dragPoint.
    dragTo(event->position().toPoint());
    // Outside the view the selection goes on growing as the view scrolls.
    if (viewport()->rect().contains(m_dragPoint))
        m_dragTimer.stop();
    else if (!m_dragTimer.isActive())
        m_dragTimer.start(kDragScrollMs, this);
}

// Moves the cursor end only; the anchor stays where the press put it. Each call scrolls one step
// at most in each direction.
void TTextView::dragTo(QPoint point)
{
    m_dragPoint = point;
    QScrollBar *v = verticalScrollBar();
    if (point.y() < 0)
        v->setValue(v->value() - 1);
    else if (point.y() > viewport()->height())
        v->setValue(v->value() + 1);
    QScrollBar *h = horizontalScrollBar();
    if (point.x() < 0)
        h->setValue(h->value() - h->singleStep());
    else if (point.x() > viewport()->width())
        h->setValue(h->value() + h->singleStep());
    // Looked up after scrolling, since positionAt() counts from the scrolled position.
    m_cursor = positionAt(point);
    selectionChanged();
}

void TTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_dragTimer.stop();
    // The selection clipboard is the one X11 pastes with the middle button, apart from the
    // ordinary one.
    copyTo(QClipboard::Selection);
}

void TTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_store.lineCount() == 0)
        return;
    const Position at = positionAt(event->position().toPoint());
    const QByteArray bytes = m_store.line(at.line);
    // Both ends start at the clicked boundary and grow apart. In "ab cd" a click at column 4 gives
    // 3 to 5; between two blanks the selection stays empty.
    qsizetype from = at.column;
    qsizetype to = at.column;
    while (from > 0 && isWordByte(bytes.at(from - 1)))
        --from;
    while (to < bytes.size() && isWordByte(bytes.at(to)))
        ++to;
    setSelection({at.line, from}, {at.line, to});
}

void TTextView::contextMenuEvent(QContextMenuEvent *event)
{
    // Not run modally, so that nothing waits on the event loop; gone when closed.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction =
        menu->addAction(withShortcut(QStringLiteral("&Copy"), QKeySequence::Copy));
    // Decided once, as the menu opens.
    copyAction->setEnabled(hasSelection());
    connect(copyAction, &QAction::triggered, this, &TTextView::copy);
    connect(menu->addAction(withShortcut(QStringLiteral("Select &All"), QKeySequence::SelectAll)),
            &QAction::triggered, this, &TTextView::selectAll);
    menu->addSeparator();
    QAction *limit = menu->addAction(QStringLiteral("Scrollback &Limit..."));
    limit->setObjectName(QStringLiteral("ScrollbackAction"));
    connect(limit, &QAction::triggered, this, &TTextView::askScrollback);
    QAction *clearAction = menu->addAction(QStringLiteral("C&lear"));
    clearAction->setEnabled(m_store.lineCount() > 0);
    connect(clearAction, &QAction::triggered, this, &TTextView::clear);
    // Tools of the layers above put their entries on the view as its own actions.
    if (!actions().isEmpty()) {
        menu->addSeparator();
        menu->addActions(actions());
    }
    menu->popup(event->globalPos());
    event->accept();
}

// Window-modal and not waited for, so that lines keep arriving while it is open.
void TTextView::askScrollback()
{
    auto *dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("ScrollbackDialog"));
    dialog->setAccessibleName(QStringLiteral("Scrollback limit"));
    dialog->setWindowTitle(QStringLiteral("Scrollback Limit"));
    dialog->setLabelText(
        QStringLiteral("Text kept in this view, in MiB (the oldest lines go first):"));
    dialog->setInputMode(QInputDialog::IntInput);
    // Bytes shifted by 20 are MiB, so 8 GiB gives 8192. The cap keeps the value within the int the
    // dialog takes.
    dialog->setIntRange(1, int(std::min<qint64>(physicalMemory() >> 20, INT_MAX)));
    // A limit below 1 MiB would shift to 0, outside the range, and is shown as 1.
    dialog->setIntValue(int(std::max<qint64>(1, ScrollbackBytes() >> 20)));
    // Sent when the dialog is accepted, not on cancel. The value is widened before the shift, as
    // 2048 << 20 already overflows an int.
    connect(dialog, &QInputDialog::intValueSelected, this,
            [this](int mib) { setScrollbackBytes(qint64(mib) << 20); });
    dialog->open();
}

void TTextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TTextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
