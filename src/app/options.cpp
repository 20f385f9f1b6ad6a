// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace {

// Keeps chosen properties of named objects in an INI file beside the session file and puts them
// back as they are registered. add() notes a property's present value as its default and then
// calls restore(), so the object should exist, still with its own default, before it is added.
// save() compares each property with that default and writes the differences. What is read back
// passes through valueFor(), because the INI form loses types. m_keepFile, set by the constructor
// or by a failed read, stops both reading and writing.
QString keyOf(const QString &objectName, const QByteArray &property)
{
    return objectName + u'/' + QLatin1String(property);
}

// The INI form reads back as text, an empty list as nothing and a one-item list as text.
std::optional<QVariant> valueFor(const QMetaProperty &property, QVariant stored)
{
    const QMetaType type = property.metaType();
    if (type.id() == QMetaType::QStringList) {
        if (!stored.isValid())
            return QVariant(QStringList());
        return QVariant(stored.toStringList());
    }
    if (!stored.isValid())
        return std::nullopt;
    // Matched by hand because QVariant turns nearly any text into true. A hand-edited "maybe"
    // would switch the option on; here it gives no value and the property stays as it is.
    if (type.id() == QMetaType::Bool) {
        const QString text = stored.toString();
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return std::nullopt;
        return QVariant(text == QLatin1String("true"));
    }
    if (!stored.convert(type))
        return std::nullopt;
    return stored;
}

} // namespace

QString optionsFileBeside(const QString &sessionFile)
{
    // Only the last suffix is dropped: "lab.two.ini" becomes "lab.two-options.ini".
    const QFileInfo info(sessionFile);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral("-options.ini"));
}

OptionsStore *optionsOf(const QObject *window)
{
    return window->findChild<OptionsStore *>(QString(), Qt::FindDirectChildrenOnly);
}

OptionsStore::OptionsStore(QObject *root, const QString &sessionFile, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_fileName(optionsFileBeside(sessionFile))
{
    const QFileInfo file(m_fileName);
    if (file.exists() && (!file.isFile() || !file.isReadable()))
        m_keepFile = true;
}

QObject *OptionsStore::find(const QString &objectName) const
{
    if (m_root->objectName() == objectName)
        return m_root;
    return m_root->findChild<QObject *>(objectName);
}

void OptionsStore::add(const QString &objectName, const char *property)
{
    const QObject *object = find(objectName);
    // Read before restore() changes it. Otherwise a restored value would pass for the default, and
    // save() would drop it from the file.
    m_kept.push_back({objectName, property, object ? object->property(property) : QVariant()});
    restore(objectName, property);
}

void OptionsStore::restore(const QString &objectName, const QByteArray &property)
{
    QObject *object = find(objectName);
    if (!object || m_keepFile)
        return;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    if (index < 0)
        return;
    const QSettings settings(m_fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        m_keepFile = true;
        return;
    }
    const QString key = keyOf(objectName, property);
    if (!settings.contains(key))
        return;
    const QMetaProperty kept = meta->property(index);
    if (const auto value = valueFor(kept, settings.value(key)))
        kept.write(object, *value);
}

void OptionsStore::save()
{
    if (m_keepFile)
        return;
    // Only what differs from a tool's own default is kept, and no file is made for nothing.
    std::vector<std::pair<QString, QVariant>> changed;
    for (const Kept &kept : m_kept) {
        const QObject *object = find(kept.objectName);
        const QVariant value = object ? object->property(kept.property.constData()) : QVariant();
        if (value.isValid() && value != kept.initial)
            changed.emplace_back(keyOf(kept.objectName, kept.property), value);
    }
    // An existing file is still opened when nothing differs, since keys from an earlier run may
    // have to go.
    if (changed.empty() && !QFileInfo::exists(m_fileName))
        return;
    QSettings settings(m_fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    // All kept keys go first, so an option set back to its default leaves the file. Keys that were
    // never added are not touched.
    for (const Kept &kept : m_kept)
        settings.remove(keyOf(kept.objectName, kept.property));
    for (const auto &[key, value] : changed)
        settings.setValue(key, value);
    // Failures stay silent, as with the session file.
    settings.sync();
}
