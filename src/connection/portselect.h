// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct Connection;
class LineView;
class QObject;

// Refills the list being opened with the ports present now.
void portListDropDown(QObject *list);

// A user pick: the Connection is switched off, takes the chosen device and says so.
void portChosen(const Connection &c, LineView &log);
