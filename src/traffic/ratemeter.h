// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <deque>

// Bytes per second of a running byte counter over the last window, from readings taken at
// each tick of a timer. Free of widgets, so every window that shows a rate can share it.
class RateMeter
{
public:
    explicit RateMeter(qint64 windowMs = 1000)
        : m_windowMs(windowMs)
    {}

    // Forgets every reading, e.g. when the counter starts again.
    void reset() { m_samples.clear(); }
    // The counter's `total` at `nowMs` (a steady clock); readings come in time order.
    void add(qint64 nowMs, qint64 total);
    // Bytes per second since the newest reading at least a window old, or since the first
    // reading while there is none that old; 0 before two readings.
    qint64 rate() const;

private:
    struct Sample
    {
        qint64 ms;
        qint64 total;
    };
    qint64 m_windowMs;
    // The one base reading at least a window old, then the newer ones: a few per window.
    std::deque<Sample> m_samples;
};
