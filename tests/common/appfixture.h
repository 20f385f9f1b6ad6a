// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ptypair.h"
#include "connection/connection.h"
#include "platform/textview/textview.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;
class TFmMain;

// Creates the windows as the program does, with a port list of the test's choosing,
// and destroys them again. The session file is a fresh one in a folder of the fixture's
// own unless the test names one, e.g. to see a session survive a second window.
class AppFixture
{
public:
    explicit AppFixture(const QStringList &ports = {});
    AppFixture(const QStringList &ports, const QString &sessionFile);
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    TFmMain *window() const;
    // The message log's lines after the laid-out "Messages:".
    QStringList newLogLines() const;
    QString sessionFile() const { return m_sessionFile; }

private:
    std::unique_ptr<QTemporaryDir> m_sessionDir;
    QString m_sessionFile;
};

// The open window's Connection of a letter.
const Connection &con(ConnectionId id);

// The open window's component of that name; a warning where there is none.
QObject *component(const QString &name);
template<typename T> T *child(const QString &name)
{
    T *c = qobject_cast<T *>(component(name));
    if (!c)
        qWarning("no component %s of that class", qPrintable(name));
    return c;
}

// A Connection switched on to a pty of its own for the object's lifetime; create it after
// the window.
struct OpenLine
{
    explicit OpenLine(ConnectionId id);
    ~OpenLine();
    OpenLine(const OpenLine &) = delete;
    OpenLine &operator=(const OpenLine &) = delete;
    bool ok() const;

    ConnectionId id;
    PtyPair pty;
};
