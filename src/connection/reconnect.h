// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

struct Connection;
class LineView;

// Switches a Connection back on when its device returns after a loss, while its serial
// component's AutoReconnect is on. The path of the name the user gave is looked at once a
// second, without opening it; a device counts as back once a node other than the lost one is
// there, so a hung-up node that lingers is not reopened, and each new node is tried once.
class Reconnector final : public QObject
{
    Q_OBJECT

public:
    // Create it after the window's own handlers are bound: the loss's switch-off comes first.
    Reconnector(const Connection &c, LineView &log, QObject *parent = nullptr);

    bool watching() const { return m_poll.isActive(); }
    static constexpr int kPollMs = 1000;

    // Identifies a device node (device and inode on Unix) behind `path`, following links.
    struct NodeId
    {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const NodeId &, const NodeId &) = default;
    };
    static std::optional<NodeId> nodeAt(const QString &path);

private:
    void deviceLost();
    void poll();

    const Connection &m_connection;
    LineView &m_log;
    QTimer m_poll;
    QString m_name;
    QString m_path;
    std::optional<NodeId> m_tried;
};
