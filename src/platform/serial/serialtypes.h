// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The line-setting enumerations; identifiers double as selector texts and stored values.
// A fixed underlying type keeps a stray number from a damaged session file defined behaviour
// until the setters turn it away.
namespace LazSerial {
Q_NAMESPACE

enum TBaudRate : int {
    br___110,
    br___300,
    br___600,
    br__1200,
    br__2400,
    br__4800,
    br__9600,
    br_14400,
    br_19200,
    br_38400,
    br_56000,
    br_57600,
    br115200,
    br128000,
    br230400,
    br256000,
    br460800,
    br921600
};
Q_ENUM_NS(TBaudRate)

enum TDataBits : int { db8bits, db7bits, db6bits, db5bits };
Q_ENUM_NS(TDataBits)

enum TParity : int { pNone, pOdd, pEven, pMark, pSpace };
Q_ENUM_NS(TParity)

enum TStopBits : int { sbOne, sbOneAndHalf, sbTwo };
Q_ENUM_NS(TStopBits)

enum TFlowControl : int { fcNone, fcXonXoff, fcHardware };
Q_ENUM_NS(TFlowControl)

enum THookSerialReason {
    HR_SerialClose,
    HR_Connect,
    HR_CanRead,
    HR_CanWrite,
    HR_ReadCount,
    HR_WriteCount,
    HR_Wait
};
Q_ENUM_NS(THookSerialReason)

} // namespace LazSerial

using LazSerial::TBaudRate;
using LazSerial::TDataBits;
using LazSerial::TFlowControl;
using LazSerial::THookSerialReason;
using LazSerial::TParity;
using LazSerial::TStopBits;
