// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct Connection;
class LineView;
class QObject;

// Refills the list being opened with the ports present now.
void portListDropDown(QObject *list);

// A user pick: the Connection is switched off, takes the chosen device and says so.
void portChosen(const Connection &c, LineView &log);
// The same for a device name the user typed rather than picked.
void deviceChosen(const Connection &c, const QString &device, LineView &log);
