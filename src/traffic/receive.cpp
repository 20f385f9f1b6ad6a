// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/receive.h"

#include "connection/connection.h"
#include "platform/serial/capture.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/types/latin1.h"
#include "platform/widgets/controls.h"
#include "traffic/timestamp.h"

#include <QPointer>

void removeLineEnds(QByteArray &data)
{
    data.removeIf([](char ch) { return ch == '\r' || ch == '\n'; });
}

void receiveData(const Connection &c)
{
    QByteArray data;
    try {
        data = c.Serial->ReadWaiting();
    } catch (const ESerialError &error) {
        // Closed under a data event already handed over: nothing is shown. The exception
        // must not cross the signal, so the component hears of it here.
        c.Serial->readFailed(error);
        return;
    }
    if (c.Capture)
        c.Capture->received(data);
    if (c.RemoveCRLF->Checked())
        removeLineEnds(data);
    if (c.Term->SplitAtLineEnds()) {
        const QByteArray stamp = c.TimeStampReceived->Checked()
                                     ? toLatin1Bytes(QString(TimeStampText() + u' '))
                                     : QByteArray();
        c.Term->appendSplit(data, stamp);
        return;
    }
    if (c.TimeStampReceived->Checked())
        data += toLatin1Bytes(timeStampSuffix());
    if (c.Capture)
        c.Capture->shown(data);
    // Received bytes are 8-bit text: one byte, one character.
    c.Term->appendBytes(data);
}

void captureSplitLines(const Connection &c)
{
    c.Term->setSplitLineSink([capture = QPointer<FileCapture>(c.Capture)](QByteArrayView line) {
        if (capture && capture->Active())
            capture->shown(line.toByteArray());
    });
    // A stopped capture ends with the line shown last, even one still waiting for its end.
    QObject::connect(c.Capture, &FileCapture::Stopping, c.Term,
                     [term = c.Term, capture = c.Capture] {
                         const QByteArray line = term->openSplitLine();
                         if (!line.isEmpty())
                             capture->shown(line);
                     });
}
