// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

// Text as the 8-bit bytes a line carries: a Latin-1 character is its own byte, any other
// character one '?', also one beyond the basic plane (a surrogate pair) or a lone surrogate.
QByteArray toLatin1Bytes(QStringView text);
