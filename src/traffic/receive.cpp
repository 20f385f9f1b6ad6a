#include "traffic/receive.h"

#include "connection/connection.h"
#include "platform/controls.h"
#include "platform/lazserial.h"
#include "platform/memo.h"
#include "traffic/timestamp.h"

void removeLineEnds(QByteArray &data)
{
    data.removeIf([](char ch) { return ch == '\r' || ch == '\n'; });
}

void receiveData(const Connection &c)
{
    QByteArray data = c.Serial->ReadWaiting();
    if (c.RemoveCRLF->Checked())
        removeLineEnds(data);
    // Received bytes are 8-bit text: one byte, one character.
    QString line = QString::fromLatin1(data);
    if (c.TimeStampReceived->Checked())
        line += timeStampSuffix();
    c.Term->appendLine(line);
}
