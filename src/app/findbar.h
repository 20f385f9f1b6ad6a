// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textview/linesearch.h"
#include "platform/textview/textview.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

class OptionsStore;
class QCheckBox;
class QLabel;
class QLineEdit;

// Find in a terminal or the message log ("Find_Mem_Term_A"), docked under the view: Enter
// finds the next match, Shift+Enter the previous one, Esc closes the bar. The search runs
// in slices between other events, so millions of lines never freeze the window; the match
// is selected in the view, and every match on screen is marked.
class FindBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(bool MatchCase READ MatchCase WRITE setMatchCase)
    // What the bar tells the user: "Not found", where the match is, or that it searches.
    Q_PROPERTY(QString Result READ Result)
    Q_PROPERTY(bool Searching READ Searching)

public:
    static constexpr int kSliceMs = 4;

    FindBar(TTextView *view, QWidget *parent);

    QString Text() const;
    void setText(const QString &text);
    bool MatchCase() const;
    void setMatchCase(bool on);
    QString Result() const;
    bool Searching() const { return m_search.state() == LineSearch::State::Running; }

    // Shows the bar with the focus in its text field.
    void open();

public slots:
    void findNext();
    void findPrevious();
    // Hides the bar and gives the focus back to the view.
    void closeBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    TextMatcher matcher() const;
    void criteriaChanged();
    void find(LineSearch::Direction direction);
    void searchSome();
    void say(const QString &text);

    QPointer<TTextView> m_view;
    LineSearch m_search;
    QBasicTimer m_slices;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QLabel *m_result = nullptr;
};

// The find bar of `view`, with "Find..." (Ctrl+F) in the view's menu; whether matches are
// case-sensitive is kept in the options file. The bar docks under the view, or right above
// `below`, a panel docked at the bottom that holds the view (so that a low panel keeps its
// height).
void addFindBar(OptionsStore *options, TTextView *view, QWidget *below = nullptr);
