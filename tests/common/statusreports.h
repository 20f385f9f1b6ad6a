// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/serialtypes.h"

#include <QString>
#include <QStringList>

class QSignalSpy;

namespace testutils {

// "HR_Connect:/dev/pts/3": one status report of a serial component, as tests compare them.
QString reportText(THookSerialReason reason, const QString &value);
// The reports a spy on OnStatus caught, in that form.
QStringList statusReports(const QSignalSpy &spy);

} // namespace testutils
