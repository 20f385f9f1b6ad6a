// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/reconnect.h"

#include "connection/connection.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"
#include "platform/textview/lineview.h"
#include "platform/widgets/ecswitch.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Reconnector::Reconnector(const Connection &c, LineView &log, QObject *parent)
    : QObject(parent)
    , m_connection(c)
    , m_log(log)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &Reconnector::poll);
    connect(c.Serial, &TLazSerial::DeviceLost, this, &Reconnector::deviceLost);
}

std::optional<Reconnector::NodeId> Reconnector::nodeAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return NodeId{quint64(st.st_dev), quint64(st.st_ino)};
#else
    // Windows keeps its COM names while a device is away; what is there is taken as back.
    if (!QFile::exists(path))
        return std::nullopt;
    return NodeId{};
#endif
}

void Reconnector::deviceLost()
{
    const TLazSerial *serial = m_connection.Serial;
    if (!serial->AutoReconnect())
        return;
    m_name = serial->Device();
    // The name as given, links unresolved: a link re-pointed to the returning device counts.
    m_path = serialDevicePath(m_name);
    m_tried = nodeAt(m_path);
    m_poll.start();
}

void Reconnector::poll()
{
    const TLazSerial *serial = m_connection.Serial;
    // The user switched on, chose another port or turned the option off meanwhile.
    if (serial->Active() || !serial->AutoReconnect() || serial->Device() != m_name) {
        m_poll.stop();
        return;
    }
    const std::optional<NodeId> node = nodeAt(m_path);
    if (!node) {
        m_tried.reset();
        return;
    }
    if (node == m_tried)
        return;
    // Set first: a failed open shows its box, and the timer runs on meanwhile.
    m_tried = node;
    m_connection.Switch->setChecked(false);
    if (serial->Active()) {
        m_poll.stop();
        m_log.appendLine(conName(m_connection.id) + QStringLiteral(" reconnected to ") + m_name);
    }
}
