// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a device path would not open, as far as the file system tells without opening it:
// missing, a dangling link, no permission (with a hint about the dialout group), not a
// character device, or else most likely in use. Empty where the system gives no such view.
QString openFailureReason(const QString &devicePath);
