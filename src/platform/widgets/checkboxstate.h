// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Shared by the check box and the switch, so a stored State reads the same for both.
namespace Lcl {
Q_NAMESPACE

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)

} // namespace Lcl

using Lcl::TCheckBoxState;
