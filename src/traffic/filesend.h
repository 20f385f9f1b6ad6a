// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/serialtypes.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class TLazSerial;

// Sends a file's bytes through a serial component in pieces, one piece per turn of the event
// loop, so the window keeps working. A piece is about 20 ms of the line's nominal rate, and
// the next one goes only once the line has taken nearly all before it (as its WriteCount
// reports tell), so nothing piles up in front of a slow line. Output the line drops after its
// time limit ends the send as a failure.
class FileSender : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Done, Cancelled, Failed };
    Q_ENUM(Outcome)

    explicit FileSender(TLazSerial *serial, QObject *parent = nullptr);

    // False, with the reason in `error`, when the file cannot be read.
    bool start(const QString &path, QString *error);
    void cancel();
    bool running() const { return m_file.isOpen(); }
    qint64 total() const { return m_total; }

signals:
    void progress(qint64 sent, qint64 total);
    // `message` tells what happened, in a sentence for the user.
    void finished(FileSender::Outcome outcome, qint64 sent, const QString &message);

private:
    void step();
    void onStatus(QObject *sender, LazSerial::THookSerialReason reason, const QString &value);
    void onDiscarded(QObject *sender, qint64 bytes, int limitMs);
    void fail(const QString &why);
    void finish(Outcome outcome, const QString &message);
    qint64 pieceSize() const;

    QPointer<TLazSerial> m_serial;
    QFile m_file;
    QTimer m_timer;
    qint64 m_total = 0;
    qint64 m_handed = 0;
    qint64 m_taken = 0;
};
