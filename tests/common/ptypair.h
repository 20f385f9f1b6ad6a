// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <termios.h>

// A pseudo-terminal for serial tests: the component opens slavePath(), the test plays the
// device on the master side. Bytes pass unchanged both ways.
class PtyPair final
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0 && m_slave >= 0; }
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Sends all of `data` from the device side; false on an error or after `timeoutMs`.
    bool write(const QByteArray &data, int timeoutMs = 5000);
    // What the component sent: reads until `count` bytes came or `timeoutMs` passed.
    QByteArray read(qsizetype count, int timeoutMs = 5000);
    // Waits up to `timeoutMs` for the first byte, then returns all that is waiting.
    QByteArray readAll(int timeoutMs = 5000);
    // Waits, without running the event loop, until the driver holds at least `count` bytes
    // for the component to read; false after `timeoutMs`.
    bool waitForInput(qsizetype count, int timeoutMs = 5000) const;
    // Hangs the line up, as an unplugged device does.
    void closeMaster();

    // The slave side's settings as the component left them; an own slave handle is kept open
    // from the start, because an exclusive open shuts out later ones.
    std::optional<termios> slaveTermios() const;
    bool setSlaveTermios(const termios &tio);
    // The output rate in bits per second, also for rates termios has no constant for.
    std::optional<quint32> slaveBaudRate() const;

private:
    bool fail(const char *what);
    bool waitFor(short events, int timeoutMs) const;

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};
