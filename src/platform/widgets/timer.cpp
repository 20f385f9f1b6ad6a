// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/timer.h"

// Passes a QTimer's timeouts on as OnTimer with itself as sender; both setters hand real changes
// to update, which stops the timer and restarts it if allowed.
TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { emit OnTimer(this); });
}

void TTimer::setEnabled(bool on)
{
    // An unchanged value must not reach update, which would restart the running period.
    if (on == m_enabled)
        return;
    m_enabled = on;
    update();
}

void TTimer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void TTimer::update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}
