// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaProperty>
#include <QString>

class QObject;

// One entry of a window's stored-properties list, resolved to a live component.
struct StoredProperty
{
    QObject *component = nullptr;
    // The component's exact name: the key prefix, whatever case the list used.
    QString componentName;
    QMetaProperty property;
};

// Characters 0 to 32 count as blanks at either end, as the session file strips them.
QString stripBlanks(QStringView text);

// The properties a component exposes by name for storage: those declared by our own
// component classes (not Qt's lower-case ones) of a kind the session file can hold,
// sorted by name. Works for gadgets (a font's attributes) as well.
QList<QMetaProperty> storableProperties(const QMetaObject *meta);

// Resolves "component.property" entries joined by ";" (a bare name belongs to `window`)
// against the window and the components it owns, without regard to letter case.
// Entries naming nothing that exists are dropped silently; the rest keep list order.
QList<StoredProperty> resolveStoredProperties(QObject *window, const QString &list);
