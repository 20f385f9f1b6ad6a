// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/storedproperties.h"

class IniFile;

// Writes each resolved property to `ini` in list order: one key per value in the root
// section, one key per attribute for a font, a section of its own for a line list.
void saveProperties(const QList<StoredProperty> &properties, IniFile &ini,
                    const QString &rootSection);

// Assigns the stored values back as plain property writes, so no change handler runs.
// A missing key leaves its property as it is; a value that cannot be assigned is
// skipped and the next one restored.
void restoreProperties(const QList<StoredProperty> &properties, const IniFile &ini,
                       const QString &rootSection);
