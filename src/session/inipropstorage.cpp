// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/inipropstorage.h"

#include "platform/widgets/controls.h"
#include "session/inifile.h"
#include "session/propertystore.h"
#include "session/sessionfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Carries a form's listed properties between the live window and an ini file, driven by the form's
// Created, Closed and Destroying signals. Restoring and saving both resolve the list first, then
// bring m_ini up to date through loadedFile, then copy values one way or the other. An unreadable
// file met while restoring sets m_keepUnreadFile, which turns later saves off for the life of the
// object. The path override is one static string shared by every storage object.
QString &sessionFileOverride()
{
    static QString path;
    return path;
}

QString storedList(const QObject *owner)
{
    return owner->property("SessionProperties").toString();
}

} // namespace

TIniPropStorage::TIniPropStorage(TForm *owner)
    : QObject(owner)
    , m_owner(owner)
{
    connect(owner, &TForm::Created, this, &TIniPropStorage::Restore);
    connect(owner, &TForm::Closed, this, &TIniPropStorage::saveOnClose);
    connect(owner, &TForm::Destroying, this, &TIniPropStorage::saveOnDestroy);
}

void TIniPropStorage::setSessionFileOverride(const QString &path)
{
    sessionFileOverride() = path;
}

QString TIniPropStorage::fileName() const
{
    if (!m_iniFileName.isEmpty())
        return m_iniFileName;
    if (!sessionFileOverride().isEmpty())
        return sessionFileOverride();
    return defaultSessionFile();
}

QString TIniPropStorage::rootSection() const
{
    if (!m_iniSection.isEmpty())
        return m_iniSection;
    // The application object owns every window; it has no name, so its class stands in.
    const QString name = m_owner->objectName();
    return QStringLiteral("TApplication.") +
           (name.isEmpty() ? QLatin1String(m_owner->metaObject()->className()) : name);
}

// A missing file gives the default stamp, so a file that is still missing compares as unchanged.
TIniPropStorage::FileStamp TIniPropStorage::FileStamp::of(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.fileTime(QFileDevice::FileModificationTime)};
}

IniFile::LoadResult TIniPropStorage::loadedFile(const QString &path)
{
    // The stamp is taken before the read: a file changed during the load then differs from its
    // stamp and is read again next time.
    const FileStamp now = FileStamp::of(path);
    // An unreadable result is never reused, so each call tries that file again.
    if (path == m_iniPath && now == m_iniStamp && m_iniResult != IniFile::LoadResult::Unreadable)
        return m_iniResult;
    m_iniResult = m_ini.load(path);
    m_iniPath = path;
    m_iniStamp = now;
    return m_iniResult;
}

void TIniPropStorage::Restore()
{
    if (!m_active)
        return;
    const QList<StoredProperty> properties = resolveStoredProperties(m_owner, storedList(m_owner));
    if (properties.isEmpty())
        return;
    if (loadedFile(fileName()) == IniFile::LoadResult::Unreadable)
        m_keepUnreadFile = true;
    restoreProperties(properties, m_ini, rootSection());
}

void TIniPropStorage::restoreFrom(const IniFile &ini)
{
    // Works whatever Active says, and leaves m_ini and its stamp alone.
    restoreProperties(resolveStoredProperties(m_owner, storedList(m_owner)), ini, rootSection());
}

void TIniPropStorage::Save()
{
    if (!m_active || m_keepUnreadFile)
        return;
    const QList<StoredProperty> properties = resolveStoredProperties(m_owner, storedList(m_owner));
    if (properties.isEmpty())
        return;
    const QString path = fileName();
    // Values are merged into the current file content, so a change made on disk since the restore
    // is picked up before the file is replaced.
    if (loadedFile(path) == IniFile::LoadResult::Unreadable)
        return;
    saveProperties(properties, m_ini, rootSection());
    // The user's configuration folder may not exist yet; failures stay silent.
    if (m_iniFileName.isEmpty() && sessionFileOverride().isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    if (m_ini.save(path)) {
        m_iniStamp = FileStamp::of(path);
        m_iniResult = IniFile::LoadResult::Loaded;
    }
}

void TIniPropStorage::saveOnClose()
{
    // Set even if Save then does nothing, so destruction after a close never saves a second time.
    m_closeSaved = true;
    Save();
}

void TIniPropStorage::saveOnDestroy()
{
    if (!m_closeSaved)
        Save();
}
