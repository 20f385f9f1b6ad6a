// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/memo.h"
#include "traffic/receive.h"
#include "traffic/timestamp.h"

#include <QRegularExpression>
#include <QTest>

// Takes received bytes from the helper functions up to the terminal memo. The helpers for the
// stamp, its separator and the line ends are tested by themselves; the other tests build the
// window first and then open a line, since OpenLine works on a connection of that window. What is
// written to the pty travels through the event loop, so the results are waited for.
class TstReceive : public QObject
{
    Q_OBJECT
private slots:
    // Hours, minutes and seconds are padded to two digits and milliseconds to three, with the same
    // separator in front of the milliseconds. 42 ms thus becomes "042".
    void timeStampText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("worked example") << QTime(9, 5, 7, 42) << QChar(u':') << "09:05:07:042";
        QTest::newRow("dot separator") << QTime(9, 5, 7, 42) << QChar(u'.') << "09.05.07.042";
        QTest::newRow("midnight") << QTime(0, 0, 0, 5) << QChar(u':') << "00:00:00:005";
        QTest::newRow("last ms") << QTime(23, 59, 59, 999) << QChar(u':') << "23:59:59:999";
        QTest::newRow("afternoon") << QTime(13, 0, 0, 100) << QChar(u':') << "13:00:00:100";
    }
    void timeStampText()
    {
        QFETCH(QTime, time);
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        QCOMPARE(TimeStampText(time, separator), text);
    }

    // The separator is taken from the locale's time format; a space does not count as one.
    void separatorFromTheLocale_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("colon") << "HH:mm:ss" << QChar(u':');
        QTest::newRow("dot") << "h.mm.ss AP" << QChar(u'.');
        // The quoted h is literal text of the format, so the search passes over it and stops at
        // the colon.
        QTest::newRow("quoted literal first") << "HH'h'mm:ss" << QChar(u':');
        // When the format offers nothing usable, the colon is the fallback.
        QTest::newRow("none readable") << "HH mm" << QChar(u':');
        QTest::newRow("empty") << "" << QChar(u':');
    }
    void separatorFromTheLocale()
    {
        QFETCH(QString, format);
        QFETCH(QChar, separator);
        QCOMPARE(timeSeparatorOf(format), separator);
    }

    // CR and LF are removed singly and in whatever order they come, unlike sendBytes() on the
    // sending side, which takes out complete CR LF pairs alone.
    void removeLineEnds_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("crlf at end") << QByteArray("abc\r\n") << QByteArray("abc");
        QTest::newRow("lone lf") << QByteArray("a\nb") << QByteArray("ab");
        QTest::newRow("lone cr") << QByteArray("a\rb") << QByteArray("ab");
        QTest::newRow("lfcr") << QByteArray("\n\ra\n\r") << QByteArray("a");
        QTest::newRow("only breaks") << QByteArray("\r\n") << QByteArray();
        QTest::newRow("two device lines") << QByteArray("one\r\ntwo\r\n") << QByteArray("onetwo");
        // The lengths are given because a NUL would otherwise end the literal after the "a".
        QTest::newRow("nul kept") << QByteArray("a\0\r\nb", 5) << QByteArray("a\0b", 3);
    }
    void removeLineEnds()
    {
        QFETCH(QByteArray, chunk);
        // The chunk is changed in place. The leading :: below is needed because this slot has the
        // same name as the free function and hides it.
        QFETCH(QByteArray, line);
        ::removeLineEnds(chunk);
        QCOMPARE(chunk, line);
    }

    // The last column is a regular expression for the memo's lines joined by LF. The stamp's
    // separator depends on the locale, so an unescaped dot stands for it.
    void chunkOnAPty_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain") << false << false << QByteArray("hello") << "hello";
        QTest::newRow("kept breaks") << false << false << QByteArray("OK\r\n") << "OK\n";
        QTest::newRow("removed") << true << false << QByteArray("OK\r\n") << "OK";
        QTest::newRow("removed and stamped")
            << true << true << QByteArray("OK\r\n") << "OK @\\d\\d.\\d\\d.\\d\\d.\\d\\d\\d";
        // Nothing is left of the chunk itself, but the stamp is still shown.
        QTest::newRow("only breaks, stamped")
            << true << true << QByteArray("\n\r") << " @\\d\\d.\\d\\d.\\d\\d.\\d\\d\\d";
        // Bytes above 127 become the characters with the same code; they are not decoded as UTF-8.
        QTest::newRow("latin-1") << false << false << QByteArray("\xe9\xff") << "\u00e9\u00ff";
    }
    void chunkOnAPty()
    {
        QFETCH(bool, remove);
        QFETCH(bool, stamp);
        QFETCH(QByteArray, sent);
        QFETCH(QString, pattern);
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.RemoveCRLF->setChecked(remove);
        a.TimeStampReceived->setChecked(stamp);
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        // Opening the line logs as well. Lines from this index on belong to the chunk.
        const int before = int(app.newLogLines().size());

        QVERIFY(line.pty.write(sent));
        // The reader runs in the event loop, so the text appears some time after the write.
        QTRY_VERIFY_WITH_TIMEOUT(a.Term->lineCount() > 0, 10000);
        // A break inside the chunk starts a further line of the memo.
        const QString shown = a.Term->Lines().join(QLatin1Char('\n'));
        // The pattern must match the whole text. Otherwise "OK" would also accept a memo in which
        // the break was kept.
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        QVERIFY2(re.match(shown).hasMatch(), qPrintable(shown));
        // The count is of bytes received, before line ends are removed: "OK\r\n" logs 4 even when
        // just "OK" is shown.
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"CanRead : ", "ReadCount : " + QString::number(sent.size())}));
    }

    // Split at line ends, a CR LF torn between two reads is one break, and each line starts
    // with its time stamp.
    void splitLinesOnAPty()
    {
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.TimeStampReceived->setChecked(true);
        // setProperty() returns true just for a property that the class declares, so a misspelt
        // name fails here and not later in a confusing way.
        QVERIFY(a.Term->setProperty("SplitAtLineEnds", true));
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        QVERIFY(line.pty.write("one\r"));
        // Waiting between the writes keeps them in separate reads. Without it the pty could
        // deliver CR and LF together and the torn case would go untested.
        QTRY_COMPARE_WITH_TIMEOUT(a.Term->lineCount(), 1, 10000);
        // The LF completes the break begun by the CR before it and adds no empty line; "tw" then
        // opens the second line.
        QVERIFY(line.pty.write("\ntw"));
        QTRY_COMPARE_WITH_TIMEOUT(a.Term->lineCount(), 2, 10000);
        QVERIFY(line.pty.write("o\r\n"));
        // The "o" joins the unfinished line without a second stamp. value(1) gives an empty string
        // should the line be missing, where at(1) would abort.
        QTRY_VERIFY_WITH_TIMEOUT(a.Term->Lines().value(1).endsWith(u"two"), 10000);
        const QStringList lines = a.Term->Lines();
        // The closing CR LF ends the second line but does not leave an empty third one.
        QCOMPARE(lines.size(), 2);
        // In this mode the stamp stands in front of the text, not behind it with " @" as in
        // chunkOnAPty().
        const QRegularExpression re(QStringLiteral("^\\d\\d.\\d\\d.\\d\\d.\\d\\d\\d (one|two)$"));
        for (const QString &shown : lines)
            QVERIFY2(re.match(shown).hasMatch(), qPrintable(shown));
    }

    // Calls the receive handler directly with no bytes waiting, a case that a pty write cannot
    // bring about.
    void emptyChunkStillMakesALine()
    {
        AppFixture app;
        OpenLine line(ConnectionId::C);
        QVERIFY(line.ok());
        FmMain->Serial_CRxData(nullptr);
        // One line that is empty differs from no line at all, for which lineCount() is 0.
        QCOMPARE(con(ConnectionId::C).Term->lineCount(), 1);
        QCOMPARE(con(ConnectionId::C).Term->Lines(), QStringList{QString()});
        QCOMPARE(app.newLogLines().last(), QStringLiteral("ReadCount : 0"));
    }

    // The option is changed while the line is open and must hold from the next chunk on. The first
    // chunk gives "x" and an empty line, the second just "y".
    void optionReadAtEveryChunk()
    {
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        QVERIFY(line.pty.write("x\r\n"));
        // The first chunk has to be handled before the option changes, or its line end might be
        // removed too.
        QTRY_COMPARE_WITH_TIMEOUT(a.Term->Lines().size(), 2, 10000);
        a.RemoveCRLF->setChecked(true);
        QVERIFY(line.pty.write("y\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(a.Term->Lines().size(), 3, 10000);
        QCOMPARE(a.Term->Lines(), (QStringList{"x", "", "y"}));
    }

    // The lines are opened in the order A, B but fed in the order B, A, so that a mix-up of the
    // two cannot pass by luck.
    void eachConnectionItsOwnTerminal()
    {
        AppFixture app;
        OpenLine a(ConnectionId::A);
        OpenLine b(ConnectionId::B);
        QVERIFY(a.ok() && b.ok());
        QVERIFY(b.pty.write("for B"));
        QTRY_COMPARE_WITH_TIMEOUT(con(ConnectionId::B).Term->Lines(), QStringList{"for B"}, 10000);
        QVERIFY(a.pty.write("for A"));
        QTRY_COMPARE_WITH_TIMEOUT(con(ConnectionId::A).Term->Lines(), QStringList{"for A"}, 10000);
        // Looked at again after A received its text, which must not have reached B.
        QCOMPARE(con(ConnectionId::B).Term->Lines(), QStringList{"for B"});
        QCOMPARE(con(ConnectionId::C).Term->lineCount(), 0);
        QCOMPARE(con(ConnectionId::D).Term->lineCount(), 0);
    }
};

TETRALINE_TEST(TstReceive);
#include "tst_receive.moc"
