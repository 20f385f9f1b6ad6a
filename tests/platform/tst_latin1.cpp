// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/types/latin1.h"

#include <QTest>

// Pins how toLatin1Bytes() turns UTF-16 text into bytes, one row for each kind of input.
// Characters up to U+00FF become the byte of the same value, and anything higher becomes a single
// question mark. The rows concentrate on surrogates, where one character takes two code units and
// counting units would give too many marks.
class TstLatin1 : public QObject
{
    Q_OBJECT
private slots:
    void toBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ASCII") << QStringLiteral("COM3 @12:00") << QByteArray("COM3 @12:00");
        // The length of 5 is given on both sides because the NUL would otherwise end the text
        // after "a".
        QTest::newRow("NUL and controls")
            << QString::fromLatin1("a\0\r\n\x1b", 5) << QByteArray("a\0\r\n\x1b", 5);
        QTest::newRow("top of Latin-1")
            << QString::fromUtf8("\u00e9\u00ff") << QByteArray("\xe9\xff");
        QTest::newRow("just past Latin-1") << QString::fromUtf8("\u0100") << QByteArray("?");
        QTest::newRow("basic plane") << QString::fromUtf8("5\u20ac\u2029") << QByteArray("5??");
        // The character is two code units in the QString but must give one mark, so "a?b" has 3
        // bytes and not 4.
        QTest::newRow("beyond the basic plane")
            << QString::fromUtf8("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("two beyond, side by side")
            << QString::fromUtf8("\U0001F600\U00010000") << QByteArray("??");
        QTest::newRow("lone high surrogate")
            << (u'a' + QString(QChar(0xd83d)) + u'b') << QByteArray("a?b");
        QTest::newRow("lone high surrogate at the end")
            << (u'a' + QString(QChar(0xd83d))) << QByteArray("a?");
        QTest::newRow("lone low surrogate")
            << (u'a' + QString(QChar(0xde00)) + u'b') << QByteArray("a?b");
        // Three units: a lone high one and then a proper pair. Pairing the first two would be
        // wrong; the result is one mark for the stray and one for the pair.
        QTest::newRow("high surrogate before one beyond")
            << (QString(QChar(0xd83d)) + QString::fromUtf8("\U0001F600")) << QByteArray("??");
    }
    void toBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toLatin1Bytes(text), bytes);
    }
};

// The conversion needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstLatin1)
#include "tst_latin1.moc"
