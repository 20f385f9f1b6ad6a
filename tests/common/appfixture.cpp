// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/appfixture.h"

#include "app/forms.h"
#include "app/umain.h"
#include "connection/portquery.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "session/inipropstorage.h"

#include <QTemporaryDir>

QObject *component(const QString &name)
{
    QObject *c = FmMain ? FmMain->findChild<QObject *>(name) : nullptr;
    if (!c)
        qWarning("no component %s", qPrintable(name));
    return c;
}

AppFixture::AppFixture(const QStringList &ports)
    : m_sessionDir(std::make_unique<QTemporaryDir>())
{
    // Never the file beside the test program, and never one another test has left.
    m_sessionFile = m_sessionDir->filePath(QStringLiteral("session.ini"));
    TIniPropStorage::setSessionFileOverride(m_sessionFile);
    setPortNameSource([ports] { return ports; });
    createForms();
}

AppFixture::AppFixture(const QStringList &ports, const QString &sessionFile)
    : m_sessionFile(sessionFile)
{
    TIniPropStorage::setSessionFileOverride(m_sessionFile);
    setPortNameSource([ports] { return ports; });
    createForms();
}

AppFixture::~AppFixture()
{
    // Destroying a window that was not closed saves its session. The override stays: a
    // window made later without a fixture must not reach the file beside the program.
    delete FmMain;
    resetPortNameSource();
}

TFmMain *AppFixture::window() const
{
    return FmMain;
}

QStringList AppFixture::newLogLines() const
{
    return FmMain->Mem_Messages->Lines().mid(1);
}

const Connection &con(ConnectionId id)
{
    return FmMain->connection(id);
}

OpenLine::OpenLine(ConnectionId id)
    : id(id)
{
    con(id).Serial->setDevice(pty.slavePath());
    con(id).Switch->setChecked(false);
}

OpenLine::~OpenLine()
{
    if (FmMain)
        con(id).Switch->setChecked(true);
}

bool OpenLine::ok() const
{
    return pty.isValid() && con(id).Serial->Active();
}
