// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"

#include <QColor>

class Connections;
struct Connection;
class QWidget;
class TEditButton;
class TLabel;

// A confirmed colour goes to the terminal, the button's swatch and the send-strings box.
void setTerminalBackground(const Connection &c, TColor color);
void setTerminalTextColour(const Connection &c, TColor color);
// The swatch, then the handle strip of the four terminal panels, A to D.
void setDockHandleColour(const Connections &connections, TEditButton *swatch, TColor color);

// WCAG's contrast ratio of two colours, from 1 (none) to 21.
double contrastRatio(const QColor &a, const QColor &b);
// `wanted`, lightened or darkened just enough to be read on `background` (ratio 4.5).
QColor readableOn(const QColor &wanted, const QColor &background);
// Keeps the label's text readable with any palette (a dark style): its font colour where
// that reads well, as on the usual light palette, else the nearest colour that does.
void keepTextReadable(TLabel *label);
// A strip docked in a terminal panel: the application's window colours, not the panel's
// handle colour.
void usePlainBackground(QWidget *strip);
