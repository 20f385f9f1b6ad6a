// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/propertystore.h"

#include "session/inifile.h"
#include "session/propertyvalue.h"

#include <QObject>

namespace {

// Copies resolved properties into an IniFile and back, using one key layout for both directions. A
// single value sits in the root section under component_Property, and a record adds the attribute
// name, as in Edit1_FontSize. A line list gets a section named after the root section and the
// property, holding Count and Item0 onwards. Saving and restoring build these names separately, so
// a change to one must be made in the other or stored values are no longer found.
QString listSection(const QString &rootSection, const StoredProperty &p)
{
    return rootSection + u'.' + p.componentName + u'_' + QLatin1String(p.property.name());
}

// True for the kinds that encodeValue and decodeValue handle as one piece of text. It also keeps
// lists and nested records out of a record's attributes, which have just one key each.
bool isSingleValue(ValueKind kind)
{
    return kind != ValueKind::None && kind != ValueKind::LineList && kind != ValueKind::Record;
}

QString itemKey(qsizetype index)
{
    return QStringLiteral("Item") + QString::number(index);
}

// The attributes of a record property such as a font, in name order.
QList<QMetaProperty> recordAttributes(const QMetaProperty &property)
{
    // The meta object is not null here, because valueKindOf reports Record only for a type that
    // has one.
    QList<QMetaProperty> attributes = storableProperties(property.metaType().metaObject());
    attributes.removeIf([](const QMetaProperty &a) { return !isSingleValue(valueKindOf(a)); });
    return attributes;
}

void saveLines(const QStringList &lines, IniFile &ini, const QString &section)
{
    // The old section goes first, or a list cut from five lines to two would leave Item2 to Item4
    // behind. An empty list leaves no section at all.
    ini.eraseSectionTree(section);
    if (lines.isEmpty())
        return;
    ini.setValue(section, u"Count", QString::number(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        ini.setValue(section, itemKey(i), lines[i]);
}

// A Count beyond the keys its section holds would only add empty lines, and a corrupt
// one would add millions of them.
std::optional<QStringList> restoredLines(const IniFile &ini, const QString &section)
{
    const int count =
        parseWholeNumber(stripBlanks(ini.value(section, u"Count", QStringLiteral("0"))));
    // A missing, zero, negative or unparsable Count leaves the property as it is instead of
    // emptying it.
    if (count <= 0)
        return std::nullopt;
    // Count is itself one of the keys, so this limit does not cut a complete list: three items
    // make four keys, and the smaller number is 3.
    const qsizetype lineCount = qMin<qsizetype>(count, ini.keyNames(section).size());
    QStringList lines;
    lines.reserve(lineCount);
    for (qsizetype i = 0; i < lineCount; ++i)
        lines.append(ini.value(section, itemKey(i)));
    return lines;
}

// Reads one value with its present one as the default, so a missing key changes nothing.
std::optional<QVariant> restoredValue(const QMetaProperty &property, const QVariant &present,
                                      const IniFile &ini, const QString &section,
                                      const QString &key)
{
    const QString text = stripBlanks(ini.value(section, key, encodeValue(property, present)));
    return decodeValue(property, text);
}

void restoreOne(const StoredProperty &p, const IniFile &ini, const QString &rootSection)
{
    const QMetaProperty &property = p.property;
    const QString key = p.componentName + u'_' + QLatin1String(property.name());
    const ValueKind kind = valueKindOf(property);
    if (kind == ValueKind::LineList) {
        if (const auto lines = restoredLines(ini, listSection(rootSection, p)))
            property.write(p.component, *lines);
    } else if (kind == ValueKind::Record) {
        // Attributes apply one after the other, so a later one (Size) wins over an
        // earlier one it shares its value with (Height).
        QVariant record = property.read(p.component);
        // A property that cannot be read has no record to apply the attributes to.
        if (!record.isValid())
            return;
        for (const QMetaProperty &attribute : recordAttributes(property)) {
            // Read from the partly updated record, not from the component. If the file holds
            // Height but no Size, the default for Size already follows the new Height and does not
            // undo it.
            const QVariant present = attribute.readOnGadget(record.constData());
            if (auto value = restoredValue(attribute, present, ini, rootSection,
                                           QString(key + QLatin1String(attribute.name()))))
                attribute.writeOnGadget(record.data(), std::move(*value));
        }
        // The attributes were changed on a copy, so the component gets them all in one write.
        property.write(p.component, record);
    } else if (isSingleValue(kind)) {
        if (auto value = restoredValue(property, property.read(p.component), ini, rootSection, key))
            property.write(p.component, std::move(*value));
    }
}

} // namespace

void saveProperties(const QList<StoredProperty> &properties, IniFile &ini,
                    const QString &rootSection)
{
    for (const StoredProperty &p : properties) {
        const QMetaProperty &property = p.property;
        const QString key = p.componentName + u'_' + QLatin1String(property.name());
        const QVariant value = property.read(p.component);
        // An unreadable property is passed over, and what the ini already holds for it stays.
        if (!value.isValid())
            continue;
        switch (valueKindOf(property)) {
        case ValueKind::LineList:
            saveLines(value.toStringList(), ini, listSection(rootSection, p));
            break;
        case ValueKind::Record:
            for (const QMetaProperty &attribute : recordAttributes(property)) {
                const QVariant part = attribute.readOnGadget(value.constData());
                // Stripped on the way out as on the way in, so the stored text matches what
                // restoredValue works with.
                ini.setValue(rootSection, QString(key + QLatin1String(attribute.name())),
                             stripBlanks(encodeValue(attribute, part)));
            }
            break;
        case ValueKind::None:
            break;
        default:
            // Reached by the kinds for which isSingleValue is true; a new kind that is not one
            // value needs its own case above.
            ini.setValue(rootSection, key, stripBlanks(encodeValue(property, value)));
            break;
        }
    }
}

void restoreProperties(const QList<StoredProperty> &properties, const IniFile &ini,
                       const QString &rootSection)
{
    for (const StoredProperty &p : properties) {
        // A component may refuse a value by throwing; the rest are still restored.
        try {
            restoreOne(p, ini, rootSection);
        } catch (...) {
        }
    }
}
