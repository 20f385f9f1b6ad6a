// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/ratemeter.h"

// Keeps a time-ordered queue of readings: add() drops the front one while the second is already a
// window old, so rate() can measure from the front to the back.
void RateMeter::add(qint64 nowMs, qint64 total)
{
    m_samples.push_back({nowMs, total});
    // With a 1000 ms window and readings at 0, 500, 1000 and 1500, the last one drops 0 and leaves
    // 500 as the base.
    while (m_samples.size() > 2 && m_samples[1].ms <= nowMs - m_windowMs)
        m_samples.pop_front();
}

qint64 RateMeter::rate() const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample &base = m_samples.front();
    const Sample &last = m_samples.back();
    const qint64 span = last.ms - base.ms;
    if (span <= 0 || last.total < base.total)
        return 0;
    return (last.total - base.total) * 1000 / span;
}
