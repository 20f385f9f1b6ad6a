// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/findbar.h"

#include "app/colours.h"
#include "app/options.h"
#include "platform/textview/textview.h"
#include "platform/widgets/alignlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimerEvent>
#include <QToolButton>
#include <algorithm>

namespace {

// Five bars share one window, so each control's name says which view it serves.
template<typename W>
W *named(W *widget, const TTextView *view, const char *role, const QString &accessibleName)
{
    widget->setObjectName(QStringLiteral("Find_") + view->objectName() + u'_' +
                          QLatin1String(role));
    widget->setAccessibleName(accessibleName + QStringLiteral(" in ") + view->accessibleName());
    return widget;
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

FindBar::FindBar(TTextView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_search(view->store())
{
    const QString name = QStringLiteral("Find_") + view->objectName();
    setObjectName(name);
    setAccessibleName(QStringLiteral("Find in ") + view->accessibleName());
    usePlainBackground(this);

    auto *label = new QLabel(QStringLiteral("F&ind:"), this);
    m_text = named(new QLineEdit(this), view, "Text", QStringLiteral("Find text"));
    m_text->setPlaceholderText(QStringLiteral("Enter: next, Shift+Enter: previous"));
    m_text->setToolTip(QStringLiteral("Finds text within a line; in hex view too, the text is "
                                      "searched, not the hex digits."));
    // Lets eventFilter see Enter before the line edit does.
    m_text->installEventFilter(this);
    label->setBuddy(m_text);
    auto *next = named(new QToolButton(this), view, "Next", QStringLiteral("Find next"));
    next->setText(QStringLiteral("&Next"));
    auto *previous =
        named(new QToolButton(this), view, "Previous", QStringLiteral("Find previous"));
    previous->setText(QStringLiteral("&Previous"));
    m_matchCase = named(new QCheckBox(QStringLiteral("Match &case"), this), view, "MatchCase",
                        QStringLiteral("Match case"));
    m_result = named(new QLabel(this), view, "Result", QStringLiteral("Find result"));
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *closeButton = named(new QToolButton(this), view, "Close", QStringLiteral("Close find"));
    closeButton->setText(QStringLiteral("\u00d7"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(m_text, 3);
    row->addWidget(next);
    row->addWidget(previous);
    row->addWidget(m_matchCase);
    row->addWidget(m_result, 2);
    row->addWidget(closeButton);

    // Text and case share one handler, so a change to either drops the search in progress.
    connect(m_text, &QLineEdit::textChanged, this, &FindBar::criteriaChanged);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::criteriaChanged);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::closeBar);
    hide();
}

QString FindBar::Text() const
{
    return m_text->text();
}

void FindBar::setText(const QString &text)
{
    // Goes through the line edit, so a text set as a property reaches criteriaChanged just as
    // typed text does.
    m_text->setText(text);
}

bool FindBar::MatchCase() const
{
    return m_matchCase->isChecked();
}

void FindBar::setMatchCase(bool on)
{
    m_matchCase->setChecked(on);
}

QString FindBar::Result() const
{
    return m_result->text();
}

void FindBar::open()
{
    show();
    // criteriaChanged leaves the marks alone while the bar is hidden, so they are set here from
    // the current text and case.
    m_view->setFindHighlight(matcher());
    m_text->setFocus();
    m_text->selectAll();
}

void FindBar::closeBar()
{
    // Hiding leads to hideEvent, which cancels the search and clears the marks.
    hide();
    m_view->setFocus();
}

// Closed, not just out of sight with its tab: the search and the marks end.
void FindBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // isHidden() is true only when the bar itself was hidden. When just its tab or window goes out
    // of sight, the search carries on.
    if (!isHidden())
        return;
    m_search.cancel();
    m_slices.stop();
    // The view may be gone first when the window closes.
    if (m_view)
        m_view->setFindHighlight({});
}

// Text beyond Latin-1 is in no line, so nothing matches it.
TextMatcher FindBar::matcher() const
{
    const QString text = Text();
    // The euro sign, U+20AC, is above 0xff: the matcher comes back empty, so nothing is marked and
    // find() answers at once.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; }))
        return {};
    // Each character now fits in one byte, so the conversion loses nothing.
    return {text.toLatin1(), MatchCase()};
}

void FindBar::criteriaChanged()
{
    // The running search and the result text belong to the old criteria. A new search waits for
    // Enter or a button; only the marks follow the typing.
    m_search.cancel();
    m_slices.stop();
    say({});
    if (!isHidden())
        m_view->setFindHighlight(matcher());
}

void FindBar::findNext()
{
    find(LineSearch::Direction::Forward);
}

void FindBar::findPrevious()
{
    find(LineSearch::Direction::Backward);
}

void FindBar::find(LineSearch::Direction direction)
{
    if (Text().isEmpty())
        return;
    const TextMatcher what = matcher();
    // The text is not empty here, so an empty matcher means characters that no line can hold.
    if (what.isEmpty()) {
        say(QStringLiteral("Not found"));
        return;
    }
    const bool forward = direction == LineSearch::Direction::Forward;
    // From the match shown, or the selection or cursor the user left; a match whose line
    // was dropped is gone, and the search starts at the oldest line kept.
    TTextView::Position from = m_view->cursorPosition();
    // Starting past the end going forward, or at the start going backward, keeps the search from
    // finding the selected match again.
    if (m_view->hasSelection())
        from = forward ? m_view->selectionEnd() : m_view->selectionStart();
    if (m_view->HexView()) {
        const qsizetype line = m_search.matchLine();
        from = {line < 0 ? (forward ? 0 : m_view->store().lineCount()) : line,
                line < 0 ? 0 : m_search.matchColumn() + (forward ? m_search.matchLength() : 0)};
    }
    m_search.start(what, direction, from.line, from.column);
    say(QStringLiteral("Searching…"));
    // The first slice runs at once, so a quick search is over before the timer is needed.
    searchSome();
}

void FindBar::searchSome()
{
    // Works for about kSliceMs at most, then tells whether the search is still going. Each state
    // other than Running stops the timer, which would otherwise keep firing.
    switch (m_search.step(kSliceMs)) {
    case LineSearch::State::Running:
        // An interval of 0 fires again as soon as the event loop has dealt with what is waiting,
        // so typing and painting get their turn between slices. Once started it repeats, hence the
        // check.
        if (!m_slices.isActive())
            m_slices.start(0, this);
        return;
    case LineSearch::State::Found: {
        m_slices.stop();
        const qsizetype line = m_search.matchLine();
        // Outside hex view, the selection made here is where the next find() starts.
        m_view->showMatch(line, m_search.matchColumn(), m_search.matchLength());
        // Numbered as the user sees lines arrive: dropped ones count.
        say(QStringLiteral("Line %1, column %2%3")
                .arg(m_view->store().droppedLines() + line + 1)
                .arg(m_search.matchColumn() + 1)
                .arg(m_search.wrapped() ? QStringLiteral(" (wrapped)") : QString()));
        return;
    }
    case LineSearch::State::NotFound:
        m_slices.stop();
        say(QStringLiteral("Not found"));
        return;
    case LineSearch::State::Idle:
        m_slices.stop();
        return;
    }
}

void FindBar::say(const QString &text)
{
    m_result->setText(text);
}

void FindBar::timerEvent(QTimerEvent *event)
{
    // Other timers of this widget belong to the base class.
    if (event->timerId() == m_slices.timerId())
        searchSome();
    else
        QWidget::timerEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            if (key->modifiers().testFlag(Qt::ShiftModifier))
                findPrevious();
            else
                findNext();
            // Handled: the line edit does not get the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Key presses that a focused child ignores come up to the bar, so Esc works from the text
    // field too.
    if (event->key() == Qt::Key_Escape) {
        closeBar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void addFindBar(OptionsStore *options, TTextView *view, QWidget *below)
{
    // The bar becomes a sibling of the widget it docks against: the panel if one is given, else
    // the view. The host's layout must be an AlignLayout, since the cast is used unchecked.
    QWidget *host = below ? below->parentWidget() : view->parentWidget();
    auto *layout = qobject_cast<AlignLayout *>(host->layout());
    auto *bar = new FindBar(view, host);
    // Laid out first, the bar takes its room from the view, which fills what is left; laid
    // out after a panel docked at the bottom, it sits right above it.
    layout->insertAligned(below ? layout->indexOf(below) + 1 : 0, bar, TAlign::alBottom);
    // Only the case setting is registered with the options; the search text is not.
    options->add(bar->objectName(), "MatchCase");

    auto *action = new QAction(QStringLiteral("&Find..."), view);
    action->setObjectName(QStringLiteral("Act_Find_") + view->objectName());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Active only while this view has the focus. Several views in one window use Ctrl+F, and a
    // window-wide shortcut would be ambiguous.
    action->setShortcutContext(Qt::WidgetShortcut);
    // Some platforms leave shortcuts out of context menus unless asked.
    action->setShortcutVisibleInContextMenu(true);
    QObject::connect(action, &QAction::triggered, bar, &FindBar::open);
    view->addAction(action);
}
