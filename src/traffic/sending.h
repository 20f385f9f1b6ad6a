// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct Connection;
class LineView;

// The send box: checked starts the timer with the chosen interval, unchecked stops it.
void sendBoxChanged(const Connection &c);

// One tick: log the modem status, echo, and send while a modem input is active (or always,
// where the serial component is set to send without modem inputs).
void sendTick(const Connection &c, LineView &log);

// The log line for queued output of `c` that its line did not take within `limitMs`.
void outputDiscarded(const Connection &c, LineView &log, qint64 bytes, int limitMs);

// The memo's text with CR LF breaks, plus `suffix`, with every CR LF pair removed in one
// left-to-right pass; as bytes, characters outside Latin-1 becoming '?'.
QByteArray sendBytes(const QString &memoText, const QString &suffix);
