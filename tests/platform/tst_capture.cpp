// SPDX-License-Identifier: GPL-3.0-or-later
// The capture writer on its own: Qt Core only.
#include "common/filesizelimit.h"
#include "platform/serial/capture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a waiting comparison can start before the file
// exists.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses a new QFile for each call, so a waiting comparison sees the file grow. A missing file
// counts as 0.
qint64 sizeOf(const QString &path)
{
    return QFile(path).size();
}

// Every byte value, so nothing is translated on the way to the file.
QByteArray allBytes()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

} // namespace

// FileCapture has two feeds, received() for raw bytes and shown() for lines, and Raw() decides
// which one reaches the file. setActive(true) opens the file and setActive(false) ends the
// capture. Writing may finish after a call returns, so most tests wait for the contents with the
// QTRY macros, which keep the event loop running.
class TstCapture : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        // The constructor flag says whether raw capture is possible at all: with true it is also
        // the starting mode, with false setRaw(true) has no effect.
        FileCapture line(true);
        QVERIFY(line.Raw());
        QVERIFY(!line.Active());
        QVERIFY(line.FileName().isEmpty());
        QVERIFY(line.Error().isEmpty());

        // A log has no raw bytes.
        FileCapture log(false);
        log.setRaw(true);
        QVERIFY(!log.Raw());
    }

    void writesWhatItIsGiven_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QByteArray>("expected");
        // Raw mode joins the chunks unchanged: 5 + 256 + 3 = 264 bytes.
        const QByteArray chunks = "one\r\n" + allBytes() + "two";
        QTest::newRow("raw") << true << chunks;
        // Line mode adds a line feed after each chunk, even one that ends in a line break, which
        // makes 267 bytes.
        QTest::newRow("lines") << false << "one\r\n\n" + allBytes() + "\ntwo\n";
    }
    void writesWhatItIsGiven()
    {
        QFETCH(bool, raw);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("capture.log");
        FileCapture capture(true);
        capture.setFileName(path);
        capture.setRaw(raw);
        QSignalSpy active(&capture, &FileCapture::ActiveChanged);
        capture.setActive(true);
        QVERIFY2(capture.Active(), qPrintable(capture.Error()));
        QCOMPARE(active.count(), 1);

        // Each feed applies only in its own mode.
        for (const QByteArray &chunk : {QByteArray("one\r\n"), allBytes(), QByteArray("two")}) {
            // Both feeds get the same chunk. If the one for the other mode wrote too, each chunk
            // would appear twice.
            capture.received(chunk);
            capture.shown(chunk);
        }
        capture.setActive(false);
        QVERIFY(!capture.Active());
        QCOMPARE(active.count(), 2);
        // Ignored once stopped.
        capture.received("late");
        capture.shown("late");
        // Waits, because the last bytes may reach the file after the stop has returned.
        QTRY_COMPARE(contentsOf(path), expected);
        QVERIFY(capture.Error().isEmpty());
    }

    void restartReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("capture.log");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // If the file were not emptied at the start, the tail of this text would remain behind
            // "new".
            old.write("old contents, longer than the new");
        }
        FileCapture capture(true);
        capture.setFileName(path);
        capture.setActive(true);
        capture.received("new");
        capture.setActive(false);
        QTRY_COMPARE(contentsOf(path), QByteArray("new"));
    }

    // Written out while the capture runs, not only at its stop.
    void flushedWhileActive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("capture.log");
        FileCapture capture(true);
        capture.setFileName(path);
        capture.setActive(true);
        capture.received("first");
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(path), 5, 5000);
        capture.received(" second");
        QTRY_COMPARE_WITH_TIMEOUT(contentsOf(path), QByteArray("first second"), 5000);
        // Shows that the bytes got there without the capture having been stopped.
        QVERIFY(capture.Active());
    }

    void openFails()
    {
        QTemporaryDir dir;
        FileCapture capture(true);
        QSignalSpy failed(&capture, &FileCapture::Failed);
        capture.setActive(true);
        QVERIFY(!capture.Active());
        QCOMPARE(capture.Error(), "No file to capture to");

        // The parent folder is missing and is not created, so the open fails.
        capture.setFileName(dir.filePath("missing/capture.log"));
        capture.setActive(true);
        QVERIFY(!capture.Active());
        // Compares only the beginning, since the system's own reason follows the path.
        QVERIFY2(
            capture.Error().startsWith("Could not open " + dir.filePath("missing/capture.log")),
            qPrintable(capture.Error()));
        // Both failed starts were reported, the one without a file name included.
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.last().at(0).toString(), capture.Error());
    }

    // A full disk mid-capture: the capture stops once, says why, and the feeds go on
    // costing nothing. A later start clears the error.
    void writeErrorStops()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("capture.log");
        FileCapture capture(true);
        capture.setFileName(path);
        QSignalSpy failed(&capture, &FileCapture::Failed);
        QSignalSpy active(&capture, &FileCapture::ActiveChanged);
        {
            // A limit on the file size stands in for the full disk. It lives in an inner block so
            // that it is lifted before the capture is started again.
            FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            capture.setActive(true);
            QVERIFY(capture.Active());
            capture.received(QByteArray(3000, 'a'));
            // Waits until the first chunk is in the file, so that the error can only come from the
            // second one.
            QTRY_COMPARE_WITH_TIMEOUT(sizeOf(path), 3000, 5000);
            capture.received(QByteArray(3000, 'b'));
            QTRY_VERIFY_WITH_TIMEOUT(!capture.Active(), 5000);
        }
        QCOMPARE(failed.count(), 1);
        // One change for the start and one for the stop.
        QCOMPARE(active.count(), 2);
        QCOMPARE(capture.Error(), "Could not write " + path + ": File too large");
        QCOMPARE(failed.at(0).at(0).toString(), capture.Error());
        // The part that still fitted is kept: 3000 bytes of the first chunk and 4096 - 3000 = 1096
        // of the second.
        QCOMPARE(sizeOf(path), 4096);
        // A stopped capture ignores the feed, so no second failure is reported.
        capture.received("more");
        QCOMPARE(failed.count(), 1);

        capture.setActive(true);
        QVERIFY(capture.Active());
        QVERIFY(capture.Error().isEmpty());
    }

    // Going away with bytes queued writes them all first.
    void destroyedWhileActive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("capture.log");
        // Fifty of these make 5,000,000 bytes, handed over without returning to the event loop.
        const QByteArray chunk(100000, 'x');
        {
            FileCapture capture(true);
            capture.setFileName(path);
            capture.setActive(true);
            for (int i = 0; i < 50; ++i)
                capture.received(chunk);
        }
        // Compares at once, without waiting: the destructor must have written everything before it
        // returned.
        QCOMPARE(sizeOf(path), 50 * chunk.size());
    }
};

// Runs with a core application only: there is an event loop for the waits, but no windows.
QTEST_GUILESS_MAIN(TstCapture)
#include "tst_capture.moc"
