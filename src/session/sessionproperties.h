// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the main window keeps between runs, as "component.property" entries joined by ";";
// a bare name is a property of the window. The order is the order of saving and restoring.
QString defaultSessionProperties();
