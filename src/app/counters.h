// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection/connection.h"
#include "traffic/ratemeter.h"

#include <QElapsedTimer>
#include <QLabel>

class OptionsStore;
class QTimer;

// A thin strip under a Connection's terminal ("Counters_A"): bytes received and sent since
// switch-on and their rates over the last second. Hidden by default; it ticks only while it
// is visible and the port is open, so an idle window never wakes for it.
class CounterStrip : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool Shown READ Shown WRITE setShown NOTIFY ShownChanged)
    // Bytes per second; 0 while the port is closed or the strip is not shown.
    Q_PROPERTY(qint64 RateReceived READ RateReceived)
    Q_PROPERTY(qint64 RateSent READ RateSent)

public:
    static constexpr int kTickMs = 250;

    CounterStrip(const Connection &c, QWidget *parent);

    bool Shown() const { return !isHidden(); }
    void setShown(bool on);
    qint64 RateReceived() const { return m_received.rate(); }
    qint64 RateSent() const { return m_sent.rate(); }

signals:
    void ShownChanged(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateRunning();
    void tick();
    void showCounts();

    const Connection &m_c;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    RateMeter m_received;
    RateMeter m_sent;
};

// The strip under the terminal of `c`, and "Show counters" in the terminal's context menu;
// whether it shows is kept in the options file.
void addCounterStrip(OptionsStore *options, const Connection &c);
