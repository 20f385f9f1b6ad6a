// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/counters.h"

#include "app/colours.h"
#include "app/options.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/controls.h"

#include <QAction>
#include <QTimer>

// Shows the byte totals and rates of one serial port, refreshed by a timer. Showing or hiding the
// strip and opening or closing the port all lead to updateRunning, which starts or stops that
// timer. Each tick feeds the port's totals to two rate meters and rewrites the text. The menu
// action and the strip keep each other in step through signals.
CounterStrip::CounterStrip(const Connection &c, QWidget *parent)
    : QLabel(parent)
    , m_c(c)
{
    setObjectName(QStringLiteral("Counters_") + letterOf(c.id));
    setAccessibleName(conName(c.id) + QStringLiteral(" counters"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContentsMargins(4, 0, 4, 0);
    setFixedHeight(fontMetrics().height() + 4);
    usePlainBackground(this);
    hide();

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CounterStrip::tick);
    // The open is reported before the port counts as active: look once it has settled.
    connect(c.Serial, &TLazSerial::OnStatus, this,
            [this](QObject *, LazSerial::THookSerialReason reason, const QString &) {
                if (reason == LazSerial::HR_Connect || reason == LazSerial::HR_SerialClose)
                    QMetaObject::invokeMethod(this, &CounterStrip::updateRunning,
                                              Qt::QueuedConnection);
            });
}

void CounterStrip::setShown(bool on)
{
    // Ends the round trip between strip and action: a change is announced once, and the echo stops
    // here.
    if (on == Shown())
        return;
    setVisible(on);
    emit ShownChanged(on);
}

void CounterStrip::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    updateRunning();
}

void CounterStrip::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    updateRunning();
}

void CounterStrip::updateRunning()
{
    // Unlike Shown(), isVisible() is false while a parent is hidden, so the timer rests then
    // although the strip stays switched on.
    const bool run = isVisible() && m_c.Serial->Active();
    // Nothing to start or stop, but the text may be out of date, as when the strip is shown with
    // the port closed.
    if (run == m_timer->isActive()) {
        if (isVisible())
            showCounts();
        return;
    }
    // Old samples carry times of the previous run, and the clock restarts from zero, so the two
    // must not mix.
    m_received.reset();
    m_sent.reset();
    if (run) {
        m_clock.start();
        // Takes the first sample at once; the timer would bring it only after 250 ms.
        tick();
        m_timer->start();
    } else {
        m_timer->stop();
        showCounts();
    }
}

void CounterStrip::tick()
{
    const qint64 now = m_clock.elapsed();
    m_received.add(now, m_c.Serial->BytesReceived());
    m_sent.add(now, m_c.Serial->BytesSent());
    showCounts();
}

void CounterStrip::showCounts()
{
    setText(QStringLiteral("Received: %1 bytes (%2 B/s)    Sent: %3 bytes (%4 B/s)")
                .arg(m_c.Serial->BytesReceived())
                .arg(RateReceived())
                .arg(m_c.Serial->BytesSent())
                .arg(RateSent()));
}

void addCounterStrip(OptionsStore *options, const Connection &c)
{
    auto *strip = new CounterStrip(c, c.TermPanel);
    // Before the terminal, which fills what the strip leaves.
    qobject_cast<AlignLayout *>(c.TermPanel->layout())->insertAligned(0, strip, TAlign::alBottom);

    auto *action = new QAction(QStringLiteral("Show &counters"), c.Term);
    action->setObjectName(QStringLiteral("Act_ShowCounters_") + letterOf(c.id));
    action->setCheckable(true);
    // With the next connection this works both ways, so the check mark is also right when the
    // property is set from elsewhere.
    QObject::connect(action, &QAction::toggled, strip, &CounterStrip::setShown);
    QObject::connect(strip, &CounterStrip::ShownChanged, action, &QAction::setChecked);
    c.Term->addAction(action);
    options->add(strip->objectName(), "Shown");
}
