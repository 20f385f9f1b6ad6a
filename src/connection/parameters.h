// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Connections;
class LineView;
class QObject;

enum class LineParameter { BaudRate, DataBits, Parity, StopBits, FlowControl };

// A pick in one of the five line-setting selectors of any Connection: the value goes to
// that Connection's serial component (reconfiguring an open port) and is logged with
// the display name of the value the component then holds.
void lineParameterChanged(LineParameter parameter, const QObject *sender,
                          const Connections &connections, LineView &log);
