// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/storedproperties.h"

#include "platform/widgets/controls.h"
#include "session/propertyvalue.h"

#include <QHash>
#include <QObject>
#include <algorithm>
#include <optional>

namespace {

// Turns the text of a stored-properties list into pairs of live component and Qt property. Each
// entry is split at its dot, the component is looked up in an index of the window's descendants,
// and the property is looked up among the storable ones of its class. Entries that fail at any
// step are left out. The results hold plain component pointers, so they are to be used while those
// components exist.
bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Qt's own classes all begin with "Q"; everything above them in a chain is ours.
bool isOwnClass(const QMetaObject *meta)
{
    return !QByteArrayView(meta->className()).startsWith('Q');
}

// The components a window owns: its descendants, but not those of another window built
// on it (the About box is a child of the main window yet owns its own components).
class ComponentIndex
{
public:
    // The index is a snapshot: components added or renamed afterwards are not found.
    explicit ComponentIndex(QObject *window) { add(window); }

    QObject *find(const QString &name) const
    {
        // The exact name goes first, so "edit1" and "Edit1" can both be reached. "EDIT1" matches
        // neither and gets the one found first.
        if (QObject *exact = m_exact.value(name))
            return exact;
        return m_folded.value(name.toCaseFolded());
    }

private:
    void add(QObject *parent)
    {
        for (QObject *child : parent->children()) {
            // Skipping here also skips the recursion below, which leaves out everything inside the
            // other window.
            if (qobject_cast<TForm *>(child))
                continue;
            const QString name = child->objectName();
            // Of two components whose names differ only in case, the first one found wins.
            if (!name.isEmpty()) {
                if (!m_exact.contains(name))
                    m_exact.insert(name, child);
                const QString folded = name.toCaseFolded();
                if (!m_folded.contains(folded))
                    m_folded.insert(folded, child);
            }
            // Children without a name are searched as well, since named components may sit inside
            // them.
            add(child);
        }
    }

    QHash<QString, QObject *> m_exact;
    QHash<QString, QObject *> m_folded;
};

// The result points into the given list and is valid only while that list is unchanged.
const QMetaProperty *findProperty(const QList<QMetaProperty> &sorted, QStringView name)
{
    for (const QMetaProperty &p : sorted) {
        if (QLatin1String(p.name()) == name)
            return &p;
    }
    for (const QMetaProperty &p : sorted) {
        if (QString::compare(QLatin1String(p.name()), name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

QString stripBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // Stops at begin, so a text of nothing but blanks gives an empty string.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QList<QMetaProperty> storableProperties(const QMetaObject *meta)
{
    QList<QMetaProperty> result;
    // The walk towards the base classes ends at the first Qt class, so properties such as
    // objectName stay out.
    for (; meta && isOwnClass(meta); meta = meta->superClass()) {
        for (int i = meta->propertyOffset(); i < meta->propertyOffset() + meta->propertyCount();
             ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.isReadable() && valueKindOf(p) != ValueKind::None)
                result.append(p);
        }
    }
    std::sort(result.begin(), result.end(), [](const QMetaProperty &a, const QMetaProperty &b) {
        // Letter case is ignored in the order. Record attributes are written back in this order
        // too, which puts Height before Size.
        return qstricmp(a.name(), b.name()) < 0;
    });
    return result;
}

QList<StoredProperty> resolveStoredProperties(QObject *window, const QString &list)
{
    QList<StoredProperty> result;
    if (!window)
        return result;
    const QString windowName = window->objectName();
    // Built only when an entry names something other than the window, so a list of bare names
    // needs no walk through the children.
    std::optional<ComponentIndex> components;
    // Components of the same class share one sorted list, which is built once per call.
    QHash<const QMetaObject *, QList<QMetaProperty>> propertiesOf;

    const QStringList pieces = list.split(u';', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // In a window named MainForm, "Width" becomes "MainForm.Width", so an entry has a dot from
        // here on.
        const QString entry = piece.contains(u'.') ? piece : windowName + u'.' + piece;
        // The first dot splits: "Edit1.Font.Size" asks Edit1 for a property called "Font.Size",
        // which does not exist.
        const qsizetype dot = entry.indexOf(u'.');
        const QString componentName = stripBlanks(QStringView(entry).left(dot));
        const QString propertyName = stripBlanks(QStringView(entry).sliced(dot + 1));
        // Also drops entries of blanks only, and bare names when the window has no name.
        if (componentName.isEmpty() || propertyName.isEmpty())
            continue;

        QObject *component = nullptr;
        // The window is tried first, so a child of the same name cannot take its place.
        if (componentName.compare(windowName, Qt::CaseInsensitive) == 0) {
            component = window;
        } else {
            if (!components)
                components.emplace(window);
            component = components->find(componentName);
        }
        if (!component)
            continue;

        const QMetaObject *meta = component->metaObject();
        auto known = propertiesOf.find(meta);
        if (known == propertiesOf.end())
            known = propertiesOf.insert(meta, storableProperties(meta));
        // The property is copied into the result at once, before a later insert can move the lists
        // in the hash.
        if (const QMetaProperty *p = findProperty(*known, propertyName))
            result.append({component, component->objectName(), *p});
    }
    return result;
}
