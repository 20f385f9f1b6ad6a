// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

// Gives a plain text editor a string-list view of its text, plus a colour and font of its own.
// setLines() ends each line with a break and Lines() drops the empty piece after the last one, so
// blank lines at the end survive a round trip.
TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(false);
    setWantTabs(false);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    if (!WantTabs() && !isReadOnly() && event->key() == Qt::Key_Tab &&
        event->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QStringList TMemo::Lines() const
{
    // The raw text: toPlainText() would turn a no-break space into a blank.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty piece goes: "a\n\n" splits into three and yields "a" and one blank line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TMemo::setLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    setPlainText(text);
}

void TMemo::setColor(TColor c)
{
    m_color = c;
    applyColors();
}

void TMemo::setFont(const TFont &font)
{
    m_font = font;
    QWidget::setFont(font.toQFont(QApplication::font(this)));
    // The font's colour is carried by the palette, not by the QFont set above.
    applyColors();
}

void TMemo::applyColors()
{
    QPalette pal = palette();
    // Fallbacks come from the application palette, since the widget's own already holds the
    // colours set earlier.
    const QPalette base = QApplication::palette(this);
    pal.setColor(QPalette::Base, toQColor(m_color, base, base.color(QPalette::Base)));
    pal.setColor(QPalette::Text, toQColor(m_font.Color, base, base.color(QPalette::Text)));
    setPalette(pal);
}
