// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/sending.h"

#include "connection/connection.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/types/latin1.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/timer.h"
#include "traffic/timestamp.h"

// Turns a connection's memo into timed output. The check box switches the timer, and each
// sendTick() joins the memo's lines, lets sendBytes() take the breaks out again, and gives the
// same bytes to the echo and the port. Refused and discarded output ends up as lines in the log.
void sendBoxChanged(const Connection &c)
{
    if (c.SendStrings->Checked()) {
        c.Timer->setEnabled(true);
        // Text that is not a number makes toInt() return 0, and that becomes the interval.
        c.Timer->setInterval(c.SendInterval->currentText().toInt());
    }
    if (!c.SendStrings->Checked())
        c.Timer->setEnabled(false);
}

namespace {

// The memo's lines, each followed by CR LF.
QString memoText(const TMemo &memo)
{
    QString text;
    for (const QString &line : memo.Lines())
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

QByteArray sendBytes(const QString &memoText, const QString &suffix)
{
    // The suffix follows the last line's CR LF, which then goes too: lines "A" and "B" with suffix
    // " @1" come out as "AB @1".
    const QByteArray s = toLatin1Bytes(QString(memoText + suffix));
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A pair that forms only through a removal stays, as the pass never looks back: CR CR LF
        // LF gives CR LF. A lone CR or LF is kept.
        if (s.at(i) == '\r' && i + 1 < s.size() && s.at(i + 1) == '\n') {
            ++i;
            continue;
        }
        out += s.at(i);
    }
    return out;
}

void outputDiscarded(const Connection &c, LineView &log, qint64 bytes, int limitMs)
{
    log.appendLine(QStringLiteral("Discarded ") + QString::number(bytes) +
                   QStringLiteral(" bytes to ") + letterOf(c.id) +
                   QStringLiteral(": the line did not take them within ") +
                   QString::number(limitMs) + QStringLiteral(" ms"));
}

void sendTick(const Connection &c, LineView &log)
{
    // Made once per tick, so the echo and the port carry the same time.
    const QString suffix = c.TimeStampSent->Checked() ? timeStampSuffix() : QString();
    const QByteArray s = sendBytes(memoText(*c.SendMemo), suffix);
    const QChar letter = letterOf(c.id);
    log.appendLine(QStringLiteral("Modem Status ") + letter + QStringLiteral(" :") +
                   QString::number(c.Serial->SynSer()->QueryModemStatus()));
    // The echo comes before the send decision, so the terminal shows the bytes even when the port
    // is not written.
    if (c.EchoSent->Checked())
        c.Term->appendBytes(s);
    // Queried afresh, not the value logged above: the send decision has always asked twice.
    if (c.Serial->SynSer()->QueryModemStatus() != 0 || c.Serial->SendWithoutModemInputs())
        c.Serial->WriteBytes(s);
    else
        log.appendLine(QStringLiteral("Could not send to ") + letter + QLatin1Char(' ') +
                       c.Serial->Device());
}
