// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/parameters.h"

#include "connection/connection.h"
#include "connection/linesettings.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/lineview.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"

namespace {

// Applies a pick in a line-setting selector to the serial component of the same Connection and
// logs the result. The five parameters share one routine: kindFor builds a ParameterKind that
// tells it which selector to look at, how many values are valid, how to read and write the setting
// as an int, and how to word the log line. The sender is matched against that selector in each
// Connection to find the one concerned.
struct ParameterKind
{
    TComboBox *Connection::*selector;
    int count;
    int (*read)(const TLazSerial &);
    void (*write)(TLazSerial &, int);
    QString (*name)(int);
    QString (*text)(ConnectionId);
};

// The accessors are template arguments, so the lambdas capture nothing and can convert to the
// plain function pointers that ParameterKind holds.
template<typename Enum, Enum (TLazSerial::*Get)() const, void (TLazSerial::*Set)(Enum),
         QString (*Name)(Enum)>
ParameterKind kindOf(TComboBox *Connection::*selector, QString (*text)(ConnectionId))
{
    return {selector,
            enumCount<Enum>(),
            [](const TLazSerial &s) { return static_cast<int>((s.*Get)()); },
            [](TLazSerial &s, int v) { (s.*Set)(static_cast<Enum>(v)); },
            [](int v) { return Name(static_cast<Enum>(v)); },
            text};
}

QString lineText(ConnectionId id, const char *what)
{
    return conName(id) + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(" changed to ");
}

ParameterKind kindFor(LineParameter parameter)
{
    using S = TLazSerial;
    switch (parameter) {
    case LineParameter::BaudRate:
        return kindOf<TBaudRate, &S::BaudRate, &S::setBaudRate, BaudRateName>(
            &Connection::Baud, [](ConnectionId id) { return lineText(id, "baud rate"); });
    case LineParameter::DataBits:
        return kindOf<TDataBits, &S::DataBits, &S::setDataBits, DataBitsName>(
            &Connection::DataBits, [](ConnectionId id) { return lineText(id, "databits"); });
    case LineParameter::Parity:
        return kindOf<TParity, &S::Parity, &S::setParity, ParityName>(
            &Connection::Parity, [](ConnectionId id) { return lineText(id, "parity"); });
    case LineParameter::StopBits:
        // B, C and D have always said "flow stop bits".
        return kindOf<TStopBits, &S::StopBits, &S::setStopBits, StopBitsName>(
            &Connection::StopBits, [](ConnectionId id) {
                // For D the line starts "Con D flow stop bits changed to ", for A "Con A stop bits
                // changed to ".
                return lineText(id, id == ConnectionId::A ? "stop bits" : "flow stop bits");
            });
    case LineParameter::FlowControl:
        return kindOf<TFlowControl, &S::FlowControl, &S::setFlowControl, FlowControlName>(
            &Connection::Flow, [](ConnectionId id) { return lineText(id, "flow control"); });
    }
    // The switch must cover every LineParameter: reaching this point is undefined behaviour, so a
    // new enumerator needs its own case above.
    Q_UNREACHABLE();
}

} // namespace

void lineParameterChanged(LineParameter parameter, const QObject *sender,
                          const Connections &connections, LineView &log)
{
    const ParameterKind kind = kindFor(parameter);
    const Connection *c = connections.findBy(sender, kind.selector);
    if (!c)
        return;
    const int index = (c->*kind.selector)->ItemIndex();
    // The index is cast straight to the enumeration, so it must lie in 0 .. count-1. Any other
    // index, such as -1, leaves the setting alone, yet the held value is still written again and
    // logged below.
    if (index >= 0 && index < kind.count) {
        kind.write(*c->Serial, index);
        // A's CTS box, whichever Connection chose hardware flow: kept as it always was.
        if (parameter == LineParameter::FlowControl && index == LazSerial::fcHardware)
            connections[ConnectionId::A].CTS->setChecked(false);
    }
    // Written again: a component that reconfigures an open port with the settings it
    // held before the write then runs with the new value as well.
    const int held = kind.read(*c->Serial);
    kind.write(*c->Serial, held);
    // Read back from the component rather than taken from the selector, so the log shows the value
    // really held.
    log.appendLine(kind.text(c->id) + kind.name(kind.read(*c->Serial)));
}
