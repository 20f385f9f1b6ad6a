// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/filesend.h"

#include "connection/linesettings.h"
#include "platform/serial/lazserial.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Sends a file through the serial port in small pieces, paced by a timer so the event loop stays
// free. start opens the file and arms the timer; each step hands over at most one piece and arms
// it again. m_handed counts bytes given to the port and m_taken those it has reported as written;
// their difference decides whether to send or wait. Success, failure and cancelling all end in
// finish.
constexpr int kWaitMs = 10;
// Small pieces at slow rates keep what waits in front of the line short.
constexpr qint64 kSmallestPiece = 16;
constexpr qint64 kLargestPiece = 16384;

} // namespace

FileSender::FileSender(TLazSerial *serial, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FileSender::step);
}

bool FileSender::start(const QString &path, QString *error)
{
    if (running())
        cancel();
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("Cannot send %1: it is a folder.").arg(path);
        return false;
    }
    // Opening a pipe would wait for a writer, and a device has no end to send.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("Cannot send %1: it is not a regular file.").arg(path);
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2.").arg(path, m_file.errorString());
        return false;
    }
    // The size is fixed here, so bytes appended to the file during the send are not sent.
    m_total = m_file.size();
    m_handed = 0;
    m_taken = 0;
    // Connected for this send only and undone in finish, so writes reported between sends are not
    // counted.
    connect(m_serial, &TLazSerial::OnStatus, this, &FileSender::onStatus);
    connect(m_serial, &TLazSerial::OutputDiscarded, this, &FileSender::onDiscarded);
    // The first step runs from the event loop, after start has returned.
    m_timer.start(0);
    return true;
}

void FileSender::cancel()
{
    if (running())
        finish(Outcome::Cancelled, QStringLiteral("Cancelled: %1 of %2 bytes of %3 sent.")
                                       .arg(m_taken)
                                       .arg(m_total)
                                       .arg(QFileInfo(m_file.fileName()).fileName()));
}

qint64 FileSender::pieceSize() const
{
    // Ten bits a character, 20 ms of line time.
    const qint64 rate = BaudRateName(m_serial->BaudRate()).toLongLong();
    // At 9600 baud this is 9600 / 10 / 50 = 19 bytes, and at 115200 it is 230. At 300 baud the
    // division gives 0, which is raised to 16, as is a rate name that is not a number.
    return std::clamp<qint64>(rate / 10 / 50, kSmallestPiece, kLargestPiece);
}

void FileSender::fail(const QString &why)
{
    finish(Outcome::Failed, QStringLiteral("Stopped: %1. %2 of %3 bytes of %4 sent.")
                                .arg(why)
                                .arg(m_taken)
                                .arg(m_total)
                                .arg(QFileInfo(m_file.fileName()).fileName()));
}

void FileSender::step()
{
    // A progress handler may cancel just before step arms the timer again, so a tick can still
    // arrive after the end.
    if (!running())
        return;
    if (!m_serial || !m_serial->Active())
        return fail(QStringLiteral("the Connection was switched off"));

    const qint64 piece = pieceSize();
    const qint64 waiting = m_handed - m_taken;
    // Everything is handed over, but the send is done only when the port has reported it all. An
    // empty file is done at the first step.
    if (m_handed >= m_total) {
        if (waiting <= 0)
            return finish(Outcome::Done, QStringLiteral("Sent %1: %2 bytes.")
                                             .arg(QFileInfo(m_file.fileName()).fileName())
                                             .arg(m_taken));
        m_timer.start(kWaitMs);
        return;
    }
    // One piece in flight at most, besides the one going out now.
    if (waiting > piece) {
        m_timer.start(kWaitMs);
        return;
    }
    // With 19-byte pieces, 19 bytes waiting still let the next piece go, which makes at most 38.
    // The last piece is cut to what remains.
    const QByteArray bytes = m_file.read(std::min(piece, m_total - m_handed));
    // Bytes are still due here, so an empty read means an error or a file that has become shorter.
    if (bytes.isEmpty())
        return fail(QStringLiteral("reading the file failed (%1)").arg(m_file.errorString()));
    // Counted before the write, because onStatus limits m_taken to m_handed and a report arriving
    // during the call would otherwise be cut off.
    m_handed += bytes.size();
    m_serial->WriteBytes(bytes);
    // The send may have ended inside WriteBytes, for example through onDiscarded; going on would
    // arm the timer again.
    if (!running())
        return;
    emit progress(m_taken, m_total);
    m_timer.start(0);
}

void FileSender::onStatus(QObject *, LazSerial::THookSerialReason reason, const QString &value)
{
    if (reason != LazSerial::HR_WriteCount)
        return;
    // Keeps m_taken from falling or passing m_handed: with 38 handed and 19 taken, a report of 25
    // gives 38, not 44.
    m_taken = std::min(m_handed, m_taken + std::max<qint64>(0, value.toLongLong()));
}

void FileSender::onDiscarded(QObject *, qint64 bytes, int limitMs)
{
    fail(QStringLiteral("the line did not take %1 bytes within %2 ms").arg(bytes).arg(limitMs));
}

void FileSender::finish(Outcome outcome, const QString &message)
{
    // Timer, file and connections are released before the signals go out, so a handler of finished
    // can start the next file at once.
    m_timer.stop();
    m_file.close();
    if (m_serial)
        disconnect(m_serial, nullptr, this, nullptr);
    emit progress(m_taken, m_total);
    emit finished(outcome, m_taken, message);
}
