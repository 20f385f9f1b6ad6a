// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "traffic/typedsend.h"

#include <QTest>

// Qt Test keeps column values by their meta type, so the enum has to be known there before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(LineEnding)

class TstTypedSend : public QObject
{
    Q_OBJECT
private slots:
    void bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text, none") << "AT" << false << LineEnding::None << QByteArray("AT");
        QTest::newRow("text, CR") << "AT" << false << LineEnding::CR << QByteArray("AT\r");
        QTest::newRow("text, LF") << "AT" << false << LineEnding::LF << QByteArray("AT\n");
        QTest::newRow("text, CRLF") << "AT" << false << LineEnding::CRLF << QByteArray("AT\r\n");
        // An empty text still sends its line ending.
        QTest::newRow("empty text, CRLF") << "" << false << LineEnding::CRLF << QByteArray("\r\n");
        // Characters up to U+00FF become one byte, here E9. Each one beyond becomes a single
        // question mark, even the emoji, which takes two UTF-16 units.
        QTest::newRow("Latin-1 and beyond")
            << QString::fromUtf8("é€😀") << false << LineEnding::None << QByteArray("\xe9??");
        // Spaces and tabs may stand before, between and after pairs, pairs may also touch, and
        // both letter cases count.
        QTest::newRow("hex pairs and blanks")
            << " 41 54\t0d0A " << true << LineEnding::None << QByteArray("AT\r\n");
        // The length is given because the data starts with a NUL, at which a plain C string would
        // end. The line ending is added in hex mode too.
        QTest::newRow("hex, every byte value")
            << "00 7f 80 FF" << true << LineEnding::LF << QByteArray("\x00\x7f\x80\xff\n", 5);
        // No digits is not an error: the result is simply empty.
        QTest::newRow("hex, blanks only") << "   " << true << LineEnding::None << QByteArray();
    }
    void bytes()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(LineEnding, ending);
        QFETCH(QByteArray, bytes);
        const TypedBytes typed = typedBytes(text, hex, ending);
        QCOMPARE(typed.error, QString());
        QCOMPARE(typed.bytes, bytes);
    }

    void badHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Positions start at 1 and count blanks: in "41 4G" the blank is 3, the 4 is 4 and the G
        // is 5.
        QTest::newRow("not a digit") << "41 4G"
                                     << "Not sent: \"G\" at position 5 is not a hex digit.";
        QTest::newRow("first of a pair") << "x1"
                                         << "Not sent: \"x\" at position 1 is not a hex digit.";
        // 41 forms a byte, and the message points at the lone digit left over, the third
        // character.
        QTest::newRow("odd, at the end")
            << "414"
            << "Not sent: the byte at position 3 needs two hex digits, as in 0D 0A.";
        // A blank may not split a pair, and the position is that of the pair's first digit.
        QTest::newRow("split by a blank")
            << "4 1"
            << "Not sent: the byte at position 1 needs two hex digits, as in 0D 0A.";
        // The 0 passes as a digit, so the x is reported as the second half of a pair.
        QTest::newRow("0x prefix") << "0x41"
                                   << "Not sent: \"x\" at position 2 is not a hex digit.";
    }
    void badHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // With CRLF chosen, the empty result shows that a failed text does not send even its line
        // ending.
        const TypedBytes typed = typedBytes(text, true, LineEnding::CRLF);
        QCOMPARE(typed.error, error);
        QCOMPARE(typed.bytes, QByteArray());
    }

    void endingNames()
    {
        QCOMPARE(lineEndingNames(), (QStringList{"None", "CR", "LF", "CRLF"}));
        // Each name must lead to a value that gives the same name back.
        for (const QString &name : lineEndingNames())
            QCOMPARE(lineEndingName(lineEndingFromName(name).value()), name);
        // Names must match exactly, including case and blanks.
        QVERIFY(!lineEndingFromName("CR LF"));
        QVERIFY(!lineEndingFromName("crlf"));
    }
};

TETRALINE_TEST(TstTypedSend);
#include "tst_typedsend.moc"
