// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/linetest.h"

#include <QPointer>

class TLazSerial;

// The character frame the component's settings give.
LineFormat lineFormatOf(const TLazSerial &serial);

// A line test's link over two serial components that are switched on, or one for a loopback.
// It sends through the sender's WriteBytes and hears the receiver's data through its DataRead
// tap, so the data event and the terminal go on as they are. A switch-off or a lost device on
// either end ends the link.
class LazSerialLineTestLink final : public LineTestLink
{
    Q_OBJECT

public:
    LazSerialLineTestLink(TLazSerial *from, TLazSerial *to, QObject *parent = nullptr);

    qint64 send(const QByteArray &data) override;
    qint64 pendingOutput() const override;
    std::optional<LineErrorCounts> lineErrors() const override;

private:
    void watch(TLazSerial *serial);
    void fail(const QString &reason);

    QPointer<TLazSerial> m_from;
    QPointer<TLazSerial> m_to;
    bool m_failed = false;
    bool m_inSend = false;
};
