// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/colours.h"

#include "connection/connection.h"
#include "platform/textview/textview.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/memo.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <cmath>

namespace {

// Applies chosen colours to a connection's widgets and works out text colours that can be read
// against a background. A font colour is changed in a copy of the view's font, which is then set
// back; background colours are set directly. The contrast ratio decides how far readableOn moves a
// colour, and an event filter on a label repeats that calculation at each palette change.
template<typename View> void setFontColour(View *memo, TColor color)
{
    TFont font = memo->Font();
    font.Color = color;
    memo->setFont(font);
}

} // namespace

void setTerminalBackground(const Connection &c, TColor color)
{
    c.Term->setColor(color);
    c.BackgroundColour->setColor(color);
    c.SendMemo->setColor(color);
}

void setTerminalTextColour(const Connection &c, TColor color)
{
    setFontColour(c.Term, color);
    c.TextColour->setColor(color);
    setFontColour(c.SendMemo, color);
}

void setDockHandleColour(const Connections &connections, TEditButton *swatch, TColor color)
{
    swatch->setColor(color);
    for (const Connection &c : connections)
        c.TermPanel->setColor(color);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    // Undoes the gamma of each channel, then weighs the three. The weights add up to 1, so black
    // gives 0 and white gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger value goes on top, so the order of the arguments does not matter. White on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background)
{
    const QColor towards = background.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    QColor shown = wanted;
    // Each step mixes 5% more of white or black into the original colour, and step 20 is pure
    // white or black. Black on black stops at step 10, a middle grey with a ratio of about 5.3.
    for (int step = 1; step <= 20 && contrastRatio(shown, background) < 4.5; ++step) {
        const double t = step / 20.0;
        shown = QColor::fromRgbF(wanted.redF() + (towards.redF() - wanted.redF()) * t,
                                 wanted.greenF() + (towards.greenF() - wanted.greenF()) * t,
                                 wanted.blueF() + (towards.blueF() - wanted.blueF()) * t);
    }
    return shown;
}

namespace {

class ReadableText final : public QObject
{
public:
    explicit ReadableText(TLabel *label)
        : QObject(label)
        , m_label(label)
    {
        label->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::ApplicationPaletteChange)
            apply();
        // The label must still handle the event itself.
        return false;
    }

private:
    void apply()
    {
        QPalette pal = m_label->palette();
        const QColor wanted = toQColor(m_label->Font().Color, pal, pal.color(QPalette::WindowText));
        const QColor shown = readableOn(wanted, pal.color(m_label->backgroundRole()));
        // Setting the palette raises PaletteChange again; only a real change is applied.
        if (pal.color(QPalette::WindowText) == shown)
            return;
        pal.setColor(QPalette::WindowText, shown);
        m_label->setPalette(pal);
    }

    TLabel *m_label;
};

} // namespace

void keepTextReadable(TLabel *label)
{
    // The label is the parent and deletes the filter.
    new ReadableText(label);
}

void usePlainBackground(QWidget *strip)
{
    QPalette colours = strip->palette();
    const QPalette plain = QApplication::palette();
    colours.setColor(QPalette::Window, plain.color(QPalette::Window));
    colours.setColor(QPalette::WindowText, plain.color(QPalette::WindowText));
    strip->setPalette(colours);
    // Without this the panel's colour would show through the strip.
    strip->setAutoFillBackground(true);
}
