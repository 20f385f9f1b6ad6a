// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaProperty>
#include <QString>
#include <QVariant>
#include <optional>

// How a property is kept in the session file.
enum class ValueKind {
    None,        // not storable: treated as if the property did not exist
    WholeNumber, // also colours
    Boolean,
    Enumeration,
    Set,
    Text,
    LineList, // a section of its own
    Record,   // a gadget such as a font: one key per attribute
};

ValueKind valueKindOf(const QMetaProperty &property);

// The written form of a single value (every kind but LineList and Record), unstripped.
QString encodeValue(const QMetaProperty &property, const QVariant &value);

// The value a written form stands for; nothing where the text leaves the property as it
// is (an identifier that names no value). Whole numbers that do not parse read as 0.
std::optional<QVariant> decodeValue(const QMetaProperty &property, const QString &text);

// A signed 32-bit decimal; anything else reads as 0.
int parseWholeNumber(const QString &text);
