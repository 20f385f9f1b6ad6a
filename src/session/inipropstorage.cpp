// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/inipropstorage.h"

#include "platform/widgets/controls.h"
#include "session/inifile.h"
#include "session/propertystore.h"
#include "session/sessionfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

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

void TIniPropStorage::Restore()
{
    if (!m_active)
        return;
    const QList<StoredProperty> properties = resolveStoredProperties(m_owner, storedList(m_owner));
    if (properties.isEmpty())
        return;
    IniFile ini;
    if (ini.load(fileName()) == IniFile::LoadResult::Unreadable)
        m_keepUnreadFile = true;
    restoreProperties(properties, ini, rootSection());
}

void TIniPropStorage::restoreFrom(const IniFile &ini)
{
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
    IniFile ini;
    if (ini.load(path) == IniFile::LoadResult::Unreadable)
        return;
    saveProperties(properties, ini, rootSection());
    // The user's configuration folder may not exist yet; failures stay silent.
    if (m_iniFileName.isEmpty() && sessionFileOverride().isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    ini.save(path);
}

void TIniPropStorage::saveOnClose()
{
    m_closeSaved = true;
    Save();
}

void TIniPropStorage::saveOnDestroy()
{
    if (!m_closeSaved)
        Save();
}
