// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace testutils {

// Texts appended one after another, each as one line, and the lines they give: the
// line-break rule of a memo, which the line store and the view keep.
inline void addLineBreakRows()
{
    QTest::addColumn<QList<QByteArray>>("appends");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("nothing") << QList<QByteArray>{} << QStringList{};
    QTest::newRow("empty") << QList<QByteArray>{""} << QStringList{""};
    QTest::newRow("two empty") << QList<QByteArray>{"", ""} << QStringList{"", ""};
    QTest::newRow("CR LF") << QList<QByteArray>{"a\r\nb"} << QStringList{"a", "b"};
    QTest::newRow("CR") << QList<QByteArray>{"a\rb"} << QStringList{"a", "b"};
    QTest::newRow("LF") << QList<QByteArray>{"a\nb"} << QStringList{"a", "b"};
    QTest::newRow("LF CR") << QList<QByteArray>{"a\n\rb"} << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << QList<QByteArray>{"a\r\r\nb"} << QStringList{"a", "", "b"};
    QTest::newRow("trailing CR LF") << QList<QByteArray>{"abc\r\n"} << QStringList{"abc", ""};
    QTest::newRow("trailing LF") << QList<QByteArray>{"abc\n"} << QStringList{"abc", ""};
    // It pairs with the break every appended text gets.
    QTest::newRow("trailing CR") << QList<QByteArray>{"abc\r"} << QStringList{"abc"};
    QTest::newRow("lone CR") << QList<QByteArray>{"\r"} << QStringList{""};
    QTest::newRow("lone LF") << QList<QByteArray>{"\n"} << QStringList{"", ""};
    QTest::newRow("leading break") << QList<QByteArray>{"\r\nx", "y"} << QStringList{"", "x", "y"};
    QTest::newRow("breaks past a word") << QList<QByteArray>{"0123456789\n0123456789abcdef\r"}
                                        << QStringList{"0123456789", "0123456789abcdef"};
    QTest::newRow("controls kept") << QList<QByteArray>{QByteArray("a\0b\tc\x1b\x7f", 7)}
                                   << QStringList{QString::fromLatin1("a\0b\tc\x1b\x7f", 7)};
    QTest::newRow("high bytes kept")
        << QList<QByteArray>{"\x80\x9b\xa0\xad\xe9\xff"}
        << QStringList{QString::fromLatin1("\x80\x9b\xa0\xad\xe9\xff")};
}

// A line of `n` bytes that says where it is.
inline QByteArray numberedLine(int line, int n)
{
    QByteArray s = QByteArray::number(line) + ':';
    while (s.size() < n)
        s += char('a' + s.size() % 26);
    return s.left(n);
}

} // namespace testutils
