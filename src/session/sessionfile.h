// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file beside `programFile` named after it with ".ini": the extension is the part of
// the file name from its last "."; a name without one gets ".ini" appended.
QString sessionFileBeside(const QString &programFile);

// Beside the program, or, where the program's folder cannot be written (a program
// installed system-wide), under `configHome` in "tetraline/" with the same file name.
QString sessionFileFor(const QString &programFile, bool folderWritable, const QString &configHome);

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString userConfigHome();

// The session file of the running program, by the rules above.
QString defaultSessionFile();
