// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scriptedline.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "traffic/filesend.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets a TBaudRate travel in a QVariant, which addColumn and QFETCH need. It has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TBaudRate)

namespace {

// The name f.txt is fixed because the expected messages quote it. A failed write gives an empty
// path, so the start() that follows does not get a file with wrong content.
QString writeTextFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("f.txt");
    return testutils::writeFile(path, content) ? path : QString();
}

} // namespace

// The file engine over a scripted line: pieces sized by the line's rate, and a line that
// stops taking bytes ends the send as a failure, with what went out counted.
class TstFileSend : public QObject
{
    Q_OBJECT
    std::unique_ptr<LineFactoryGuard<ScriptedLine>> m_lines;
    // To be asked after setActive(true), since the line comes into being when the port opens.
    ScriptedLine *line() const { return m_lines->line(); }

private slots:
    // The guard has to be in place before a port is opened, so that the port gets a ScriptedLine
    // and not a real device. COM3 is therefore just a name here.
    void init() { m_lines = std::make_unique<LineFactoryGuard<ScriptedLine>>(); }
    void cleanup() { m_lines.reset(); }

    // A piece is what the line carries in 20 ms at 10 bits a byte, rounded down and at least 16.
    // 9600 baud is 960 bytes a second, so 19.2 becomes 19; 921600 gives 1843.2, so 1843; 110 baud
    // would give 0.22 and takes the minimum.
    void pieces_data()
    {
        QTest::addColumn<TBaudRate>("rate");
        QTest::addColumn<int>("piece");
        QTest::newRow("110 baud: the smallest piece") << LazSerial::br___110 << 16;
        QTest::newRow("9600 baud: 20 ms") << LazSerial::br__9600 << 19;
        QTest::newRow("921600 baud: 20 ms") << LazSerial::br921600 << 1843;
    }
    void pieces()
    {
        QFETCH(TBaudRate, rate);
        QFETCH(int, piece);
        QTemporaryDir dir;
        QByteArray content(10000, 'x');
        // Changing bytes instead of one repeated letter, so that a lost or swapped piece shows up
        // when the written bytes are compared.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        TLazSerial serial;
        serial.setDevice("COM3");
        serial.setBaudRate(rate);
        serial.setActive(true);
        FileSender sender(&serial);
        // Attached once the port is open, so status reports made while opening are not in the
        // count.
        QSignalSpy counts(&serial, &TLazSerial::OnStatus);
        QSignalSpy finished(&sender, &FileSender::finished);
        QString error;
        QVERIFY(sender.start(writeTextFile(dir, content), &error));
        // The send goes on in the event loop after start() returns; this wait keeps the loop
        // running.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().at(0).value<FileSender::Outcome>(), FileSender::Outcome::Done);
        QCOMPARE(finished.first().at(1).toLongLong(), content.size());
        QCOMPARE(finished.first().at(2).toString(), "Sent f.txt: 10000 bytes.");
        QCOMPARE(line()->written, content);
        // Rounded up, as the last piece may be short: 10000 bytes in pieces of 19 are (10000 + 18)
        // / 19 = 527.
        const int pieces = (content.size() + piece - 1) / piece;
        QCOMPARE(counts.count(), pieces);
        QCOMPARE(counts.first().at(2).toString(), QString::number(piece));
    }

    void stalledLineFails()
    {
        QTemporaryDir dir;
        TLazSerial serial;
        serial.setDevice("COM3");
        // Shortens the limit for a line that takes nothing, so the failure comes soon. The message
        // checked below quotes this number.
        serial.SynSer()->setDeadlockTimeout(100);
        serial.setActive(true);
        // Set after the port is open, because there is no line to configure before. With no room
        // the line accepts not a single byte.
        line()->room = 0;
        FileSender sender(&serial);
        QSignalSpy finished(&sender, &FileSender::finished);
        QString error;
        QVERIFY(sender.start(writeTextFile(dir, QByteArray(1000, 'y')), &error));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().at(0).value<FileSender::Outcome>(), FileSender::Outcome::Failed);
        // Bytes handed over but not taken by the line do not count as sent.
        QCOMPARE(finished.first().at(1).toLongLong(), 0);
        // One piece or two were handed over before the limit ran out.
        const QString message = finished.first().at(2).toString();
        QVERIFY2(
            QRegularExpression("^Stopped: the line did not take (16|32) bytes within 100 ms\\. "
                               "0 of 1000 bytes of f\\.txt sent\\.$")
                .match(message)
                .hasMatch(),
            qPrintable(message));
        // The sender must also be idle after a failure, not just after a complete send.
        QVERIFY(!sender.running());
    }
};

TETRALINE_TEST(TstFileSend);
#include "tst_filesend.moc"
