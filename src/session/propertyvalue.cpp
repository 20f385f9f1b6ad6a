// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/propertyvalue.h"

#include <QMetaEnum>
#include <QStringList>
#include <cstring>

namespace {

// Enumerations and sets travel as their integer; the property's own type is rebuilt
// around it, since a set type does not convert from int by itself.
int integerOf(const QVariant &value)
{
    const QMetaType type = value.metaType();
    // The bytes are copied only when the stored type is exactly as large as an int, so the copy
    // cannot read past the value. Other values go through the ordinary conversion below.
    if ((type.flags() & QMetaType::IsEnumeration) && type.sizeOf() == sizeof(int)) {
        int raw = 0;
        std::memcpy(&raw, value.constData(), sizeof raw);
        return raw;
    }
    return value.toInt();
}

QVariant ofPropertyType(const QMetaProperty &property, int raw)
{
    const QMetaType type = property.metaType();
    // QVariant copies as many bytes from raw as the type is large, so this form is limited to
    // types of int size. For another size a plain int is returned, and the property write has to
    // convert it.
    if (type.sizeOf() == sizeof(int))
        return QVariant(type, &raw);
    return QVariant(raw);
}

bool separatesWords(QChar c)
{
    // Brackets count as separators like commas and blanks, so "[a, b]", "a,b" and "a b" all give
    // the same two words.
    return c.unicode() <= 32 || c == u',' || c == u'[' || c == u']';
}

// Matches names only, without regard to case. A number such as "3" finds nothing.
std::optional<int> enumValue(const QMetaEnum &e, QStringView word)
{
    for (int i = 0; i < e.keyCount(); ++i) {
        if (QString::compare(QLatin1String(e.key(i)), word, Qt::CaseInsensitive) == 0)
            return e.value(i);
    }
    return std::nullopt;
}

QString setText(const QMetaEnum &e, int members)
{
    QStringList names;
    for (int i = 0; i < e.keyCount(); ++i) {
        const int bit = e.value(i);
        // A zero key would match every set, so it is left out. A key of several bits needs all of
        // them: with A=1, B=2 and AB=3, the value 3 gives "[A,B,AB]" and the value 1 gives "[A]".
        // No members give "[]".
        if (bit != 0 && (members & bit) == bit)
            names.append(QLatin1String(e.key(i)));
    }
    return u'[' + names.join(u',') + u']';
}

// Collects the named bits with OR, so repeated or overlapping names do no harm: "[A,B,AB]" from
// the example above gives 3 again. Unknown words are skipped, and a text without known names gives
// 0.
int setMembers(const QMetaEnum &e, QStringView text)
{
    int members = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && separatesWords(text[pos]))
            ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && !separatesWords(text[pos]))
            ++pos;
        // The word is empty when only separators were left at the end of the text.
        if (pos > start) {
            if (const auto bit = enumValue(e, text.sliced(start, pos - start)))
                members |= *bit;
        }
    }
    return members;
}

} // namespace

ValueKind valueKindOf(const QMetaProperty &property)
{
    // Has to come before the enumeration test, since Qt counts a flag type as an enumeration type
    // too.
    if (property.isFlagType())
        return ValueKind::Set;
    if (property.isEnumType())
        return ValueKind::Enumeration;
    const QMetaType type = property.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return ValueKind::Boolean;
    case QMetaType::Int:
        return ValueKind::WholeNumber;
    case QMetaType::QString:
        return ValueKind::Text;
    case QMetaType::QStringList:
        return ValueKind::LineList;
    default:
        break;
    }
    // The meta object is required because a record's attributes are listed from it.
    if ((type.flags() & QMetaType::IsGadget) && type.metaObject())
        return ValueKind::Record;
    return ValueKind::None;
}

QString encodeValue(const QMetaProperty &property, const QVariant &value)
{
    switch (valueKindOf(property)) {
    case ValueKind::WholeNumber:
        return QString::number(value.toInt());
    case ValueKind::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ValueKind::Enumeration: {
        const int raw = integerOf(value);
        if (const char *key = property.enumerator().valueToKey(raw))
            return QLatin1String(key);
        // A value without a name is written as its number. decodeValue finds no such name, so
        // reading it back leaves the property unchanged.
        return QString::number(raw);
    }
    case ValueKind::Set:
        return setText(property.enumerator(), integerOf(value));
    case ValueKind::Text:
        return value.toString();
    case ValueKind::None:
    case ValueKind::LineList:
    case ValueKind::Record:
        break;
    }
    return {};
}

std::optional<QVariant> decodeValue(const QMetaProperty &property, const QString &text)
{
    switch (valueKindOf(property)) {
    case ValueKind::WholeNumber:
        return QVariant(parseWholeNumber(text));
    case ValueKind::Boolean:
        // Any non-zero number is true. Words do not parse and count as 0, so the text "true" reads
        // as false.
        return QVariant(parseWholeNumber(text) != 0);
    case ValueKind::Enumeration:
        if (const auto raw = enumValue(property.enumerator(), text))
            return ofPropertyType(property, *raw);
        return std::nullopt;
    case ValueKind::Set:
        // Unlike an enumeration, a set always yields a value: "[]" clears it.
        return ofPropertyType(property, setMembers(property.enumerator(), text));
    case ValueKind::Text:
        return QVariant(text);
    case ValueKind::None:
    case ValueKind::LineList:
    case ValueKind::Record:
        break;
    }
    return std::nullopt;
}

int parseWholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Trailing characters and numbers out of range fail as a whole: "12x" and "2147483648" both
    // give 0.
    return ok ? value : 0;
}
