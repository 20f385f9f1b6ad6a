// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class CaptureWriter;

// Writes what a line receives, or the lines a view shows, to a file. The thread that owns
// it only hands over byte arrays; a writer thread of its own writes them out at least
// every 200 ms and syncs the file when the capture stops, so a crash loses at most that
// much. A write error, or a disk too slow for the line, stops the capture: `Error` says
// why and `Failed` is raised once; whoever feeds it just goes on.
class FileCapture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(bool Raw READ Raw WRITE setRaw)
    Q_PROPERTY(bool Active READ Active WRITE setActive NOTIFY ActiveChanged)
    Q_PROPERTY(QString Error READ Error)

public:
    // What may wait for the disk before the capture gives up.
    static constexpr qsizetype kQueueLimit = qsizetype(64) << 20;

    // Without `hasRawBytes` (the message log) only lines are captured and Raw stays false.
    explicit FileCapture(bool hasRawBytes, QObject *parent = nullptr);
    ~FileCapture() override;

    bool hasRawBytes() const { return m_hasRawBytes; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    // Raw: the bytes as received; otherwise each shown line followed by a line feed.
    bool Raw() const { return m_raw; }
    void setRaw(bool raw) { m_raw = raw && m_hasRawBytes; }
    bool Active() const { return m_writer != nullptr; }
    // True opens FileName (replacing the file), false stops; a failed open sets Error.
    void setActive(bool on);
    QString Error() const { return m_error; }

    // The feeds: each checks the mode and, when it applies, queues `bytes` as they are.
    void received(const QByteArray &bytes)
    {
        if (m_writer && m_raw)
            push(bytes, false);
    }
    void shown(const QByteArray &line)
    {
        if (m_writer && !m_raw)
            push(line, true);
    }

signals:
    void ActiveChanged(bool active);
    // Just before a capture stops, while it still takes what is fed to it.
    void Stopping();
    // Once per failed start or stopped capture, with the text that Error then holds.
    void Failed(const QString &error);

private:
    friend class CaptureWriter;

    void push(const QByteArray &bytes, bool lineEnd);
    void fail(const QString &error);
    void stop();
    void writerEnded(CaptureWriter *writer, const QString &error);

    QString m_fileName;
    QString m_error;
    bool m_hasRawBytes;
    bool m_raw;
    std::unique_ptr<CaptureWriter> m_writer;
    // Stopped runs still draining to disk.
    std::vector<std::unique_ptr<CaptureWriter>> m_ending;
};
