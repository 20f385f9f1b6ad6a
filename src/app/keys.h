// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class Connections;
class TECAccordion;
class TPageControl;

// Ctrl+A..D toggles a switch, F1..F5 bring a main tab to the front, Shift+A..D opens
// an accordion page, tested in this order. The key itself is never consumed.
void handleKeyDown(int key, Qt::KeyboardModifiers shift, const Connections &connections,
                   TPageControl *pages, TECAccordion *accordion);
