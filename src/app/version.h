// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One blank, then the program's four version numbers joined by ".".
QString VersionText();
