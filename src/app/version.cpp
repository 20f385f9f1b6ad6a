// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/version.h"

// The build carries the version set once in the project file.
QString VersionText()
{
    return QStringLiteral(" ") + QString::number(TETRALINE_VERSION_MAJOR) + QLatin1Char('.') +
           QString::number(TETRALINE_VERSION_MINOR) + QLatin1Char('.') +
           QString::number(TETRALINE_VERSION_PATCH) + QLatin1Char('.') +
           QString::number(TETRALINE_VERSION_TWEAK);
}
