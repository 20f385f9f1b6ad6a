// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ptypair.h"
#include "common/scriptedline.h"
#include "common/statusreports.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"

#include <QDir>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

using testutils::statusReports;

namespace {

// The byte counts of the HR_WriteCount reports a spy caught, summed.
qint64 writeCounts(const QSignalSpy &spy)
{
    // One write may be reported in several pieces, so tests compare the sum and not the number of
    // reports.
    qint64 sum = 0;
    for (const QList<QVariant> &args : spy) {
        // The arguments of OnStatus are the sender, the reason and the value as text, in that
        // order.
        if (args.at(1).value<THookSerialReason>() == LazSerial::HR_WriteCount)
            sum += args.at(2).toString().toLongLong();
    }
    return sum;
}

// Builds the same "reason:value" text that statusReports() yields; without a value the colon
// stays, as in "HR_CanRead:".
QString report(const char *reason, const QString &value = {})
{
    return QLatin1String(reason) + QLatin1Char(':') + value;
}

// Opening can throw ESerialError. Tests that want only later reports attach their spy after this
// call or clear what was recorded.
void openOn(TLazSerial &serial, const PtyPair &pty)
{
    serial.setDevice(pty.slavePath());
    serial.setActive(true);
}

// Collects what arrives through the data event.
void collectInto(TLazSerial &serial, QByteArray &received)
{
    // The buffer is captured by reference, so it must exist for as long as data events can arrive.
    QObject::connect(&serial, &TLazSerial::OnRxData, &serial,
                     [&serial, &received] { received += serial.ReadWaiting(); });
}

// Reaches the inner port through the object tree; the result is null if there is no such child.
QSerialPort *portOf(const TLazSerial &serial)
{
    return serial.findChild<QSerialPort *>();
}

SerialLine *lineOf(const TLazSerial &serial)
{
    return serial.findChild<SerialLine *>();
}

} // namespace

// The component on real pseudo-terminals: opening, exclusivity, data both ways, hang-up.
class TstLazSerialPty : public QObject
{
    Q_OBJECT

private slots:
    void openAndClose()
    {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        TLazSerial serial;
        QSignalSpy status(&serial, &TLazSerial::OnStatus);

        openOn(serial, pty);
        QVERIFY(serial.Active());
        QVERIFY(serial.SynSer()->PortOpened());
        QCOMPARE(statusReports(status), QStringList{report("HR_Connect", pty.slavePath())});
        // The status event names the inner serial object as its sender, unlike the data event,
        // which names the component.
        QCOMPARE(status.at(0).at(0).value<QObject *>(), serial.SynSer());
        // The pty refuses the modem lines; that must leave no error standing on the port.
        QCOMPARE(portOf(serial)->error(), QSerialPort::NoError);
        QCOMPARE(serial.SynSer()->QueryModemStatus(), 0);
        QCOMPARE(portOf(serial)->error(), QSerialPort::NoError);
        // Nor its outputs: they read back as the line reports them. A break it takes.
        for (const char *output : {"DTR", "RTS"}) {
            // The write is accepted as a property, but reading it back gives the state of the
            // line, and on a pty that stays false.
            serial.setProperty(output, true);
            QCOMPARE(serial.property(output).toBool(), false);
        }
        QVERIFY(serial.sendBreak());
        QCOMPARE(portOf(serial)->error(), QSerialPort::NoError);

        // Opening an open port changes nothing and reports nothing; closing a closed one, further
        // down, is treated the same way.
        serial.setActive(true);
        QCOMPARE(status.size(), 1);

        serial.setActive(false);
        QVERIFY(!serial.Active());
        QVERIFY(!serial.SynSer()->PortOpened());
        QCOMPARE(statusReports(status), (QStringList{report("HR_Connect", pty.slavePath()),
                                                     report("HR_SerialClose", pty.slavePath())}));
        QCOMPARE(status.at(1).at(0).value<QObject *>(), serial.SynSer());
        serial.setActive(false);
        QCOMPARE(status.size(), 2);
    }

    void openRefused_data()
    {
        QTest::addColumn<bool>("heldByAnother");
        QTest::newRow("missing device") << false;
        QTest::newRow("held by another component") << true;
    }
    void openRefused()
    {
        QFETCH(bool, heldByAnother);
        PtyPair pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        TLazSerial first;
        QByteArray received;
        collectInto(first, received);
        // The first component takes the device only in this row; in the other the second one fails
        // on a path that does not exist.
        if (heldByAnother)
            openOn(first, pty);

        TLazSerial second;
        second.setDevice(heldByAnother ? pty.slavePath() : dir.filePath(QStringLiteral("none")));
        QSignalSpy status(&second, &TLazSerial::OnStatus);
        QVERIFY_THROWS_EXCEPTION(ESerialError, second.setActive(true));
        QVERIFY(!second.Active());
        QVERIFY(!second.SynSer()->PortOpened());
        // HR_Connect belongs to a successful open, so a refused one leaves no report at all.
        QCOMPARE(status.size(), 0);

        if (heldByAnother) {
            // The failed attempt must not disturb the holder, which still receives its data and
            // stays active.
            QVERIFY(pty.write("still mine"));
            QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("still mine"), 5000);
            QVERIFY(first.Active());
        }
    }

    // Names are opened as the device they lead to: links of any length work, the
    // multiplexer and things that are no device are refused before any report.
    void deviceNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the pty") << "pty" << true;
        QTest::newRow("a link to it") << "link" << true;
        QTest::newRow("a link of 250 characters") << "long link" << true;
        QTest::newRow("a link to a link") << "chain" << true;
        QTest::newRow("a relative link") << "relative" << true;
        QTest::newRow("a dangling link") << "dangling" << false;
        QTest::newRow("a plain file") << "file" << false;
        QTest::newRow("the pty multiplexer") << "ptmx" << false;
        QTest::newRow("a link to the multiplexer") << "ptmx link" << false;
    }
    void deviceNames()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        PtyPair pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link"));
        // Made for each row, because the chain and relative rows build on it too.
        QVERIFY(QFile::link(pty.slavePath(), link));
        // The relative row changes the working directory of the whole process. The guard puts it
        // back on each way out, failed checks included, and as it is declared after dir it does so
        // before the temporary directory is removed.
        const auto back = qScopeGuard([cwd = QDir::currentPath()] { QDir::setCurrent(cwd); });
        QString name;
        if (kind == "pty") {
            name = pty.slavePath();
        } else if (kind == "link") {
            name = link;
        } else if (kind == "long link") {
            name = dir.filePath(QString(250, QLatin1Char('l')));
            QVERIFY(QFile::link(pty.slavePath(), name));
        } else if (kind == "chain") {
            name = dir.filePath(QStringLiteral("chain"));
            // Two steps to follow: chain leads to link, and link to the pty.
            QVERIFY(QFile::link(link, name));
        } else if (kind == "relative") {
            QVERIFY(QDir::setCurrent(dir.path()));
            // Has a meaning only with the working directory set above, so the name must be
            // resolved against that.
            name = QStringLiteral("./link");
        } else if (kind == "dangling") {
            name = dir.filePath(QStringLiteral("dangling"));
            // QFile::link() creates the link even though its target does not exist, which is the
            // case wanted here.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("none")), name));
        } else if (kind == "file") {
            name = dir.filePath(QStringLiteral("file"));
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "ptmx") {
            name = QStringLiteral("/dev/ptmx");
        } else if (kind == "ptmx link") {
            name = dir.filePath(QStringLiteral("ptmx"));
            QVERIFY(QFile::link(QStringLiteral("/dev/ptmx"), name));
        }
        TLazSerial serial;
        serial.setDevice(name);
        // The device name reads back as it was given; only opening follows the links.
        QCOMPARE(serial.Device(), name);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        if (!opens) {
            QVERIFY_THROWS_EXCEPTION(ESerialError, serial.setActive(true));
            QVERIFY(!serial.Active());
            QCOMPARE(status.size(), 0);
            return;
        }
        // Caught here so that an unexpected refusal fails with the component's own message.
        try {
            serial.setActive(true);
        } catch (const ESerialError &e) {
            QFAIL(qPrintable(e.message()));
        }
        // Whatever name was used, the report carries the path of the pty it leads to.
        QCOMPARE(statusReports(status), QStringList{report("HR_Connect", pty.slavePath())});
        QByteArray received;
        collectInto(serial, received);
        QVERIFY(pty.write("ping"));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("ping"), 5000);
        // Data has to pass both ways, which shows that the right device was opened and not merely
        // some device.
        serial.WriteBytes("pong");
        QCOMPARE(pty.read(4), QByteArray("pong"));
    }

    // Two names of one device are one device: the second open is refused, the first goes on.
    void oneDeviceUnderTwoNames_data()
    {
        QTest::addColumn<bool>("firstByLink");
        QTest::addColumn<bool>("secondByLink");
        QTest::newRow("path, then link") << false << true;
        QTest::newRow("link, then path") << true << false;
        QTest::newRow("link, then another link") << true << true;
    }
    void oneDeviceUnderTwoNames()
    {
        QFETCH(bool, firstByLink);
        QFETCH(bool, secondByLink);
        PtyPair pty;
        QVERIFY(pty.isValid());
        QTemporaryDir dir;
        // Two separate links to one pty, so that the last row compares names of which neither is
        // the device path.
        const QString one = dir.filePath(QStringLiteral("one"));
        const QString two = dir.filePath(QStringLiteral("two"));
        QVERIFY(QFile::link(pty.slavePath(), one) && QFile::link(pty.slavePath(), two));

        TLazSerial first;
        first.setDevice(firstByLink ? one : pty.slavePath());
        QVERIFY_THROWS_NO_EXCEPTION(first.setActive(true));
        QByteArray received;
        collectInto(first, received);
        TLazSerial second;
        second.setDevice(secondByLink ? two : pty.slavePath());
        QVERIFY(first.Active());
        // Comparing the names as given would let this open through; the conflict shows only once
        // both are resolved to the device.
        QVERIFY_THROWS_EXCEPTION(ESerialError, second.setActive(true));
        QVERIFY(!second.Active());

        QVERIFY(pty.write("still mine"));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("still mine"), 5000);
        QVERIFY(first.Active());
    }

    void receive()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        QStringList events;
        connect(&serial, &TLazSerial::OnStatus, this,
                [&](QObject *, THookSerialReason reason, const QString &value) {
                    events << testutils::reportText(reason, value);
                });
        connect(&serial, &TLazSerial::OnRxData, this, [&](QObject *sender) {
            // A failing QCOMPARE in a lambda returns from the lambda only; the test function goes
            // on but is marked as failed.
            QCOMPARE(sender, &serial);
            events << QStringLiteral("data event");
            events << QStringLiteral("read ") + QString::fromLatin1(serial.ReadWaiting());
        });
        openOn(serial, pty);
        // Drops the HR_Connect report, so the list starts with the first byte received.
        events.clear();

        QVERIFY(pty.write("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 5000);
        // HR_CanRead comes before the data event, and HR_ReadCount is raised inside ReadWaiting(),
        // so it stands ahead of "read hello", which is added after the call returns.
        QCOMPARE(events,
                 (QStringList{QStringLiteral("HR_CanRead:"), QStringLiteral("data event"),
                              QStringLiteral("HR_ReadCount:5"), QStringLiteral("read hello")}));
    }

    // Bytes, including those that are no text, arrive whole and in order, chunk after chunk.
    void receiveInOrder()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        QByteArray received;
        collectInto(serial, received);
        openOn(serial, pty);

        QByteArray sent;
        // Each byte value once, including control characters that a terminal line not in raw mode
        // would interpret, change or drop.
        for (int i = 0; i < 256; ++i)
            sent += char(i);
        for (int i = 0; i < 40; ++i) {
            QVERIFY(pty.write(sent));
            // Gives the component a chance to read between writes, so the 40 * 256 = 10240 bytes
            // need not all fit in the pty at once.
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), sent.size() * 40, 10000);
        QCOMPARE(received, sent.repeated(40));
    }

    // Data that comes while a handler runs the event loop waits for the next data event.
    void oneDataEventAtATime()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        int depth = 0;
        int deepest = 0;
        QList<QByteArray> chunks;
        connect(&serial, &TLazSerial::OnRxData, this, [&] {
            // depth counts the handlers running at this moment and deepest keeps its peak; a
            // nested data event would push the peak to 2.
            deepest = qMax(deepest, ++depth);
            chunks << serial.ReadWaiting();
            if (chunks.size() == 1) {
                pty.write("second");
                // Runs the event loop inside the handler until the 6 bytes of "second" are waiting
                // in the line. This is the moment when a second event could wrongly start.
                QTRY_VERIFY_WITH_TIMEOUT(lineOf(serial)->bytesAvailable() >= 6, 5000);
            }
            --depth;
        });
        openOn(serial, pty);

        QVERIFY(pty.write("first"));
        QTRY_COMPARE_WITH_TIMEOUT(chunks.size(), 2, 5000);
        QCOMPARE(deepest, 1);
        // The late data is neither merged into the first chunk nor lost; it gets an event of its
        // own.
        QCOMPARE(chunks, (QList<QByteArray>{"first", "second"}));
    }

    // A data event that empties the line takes what came in meanwhile at once, before the
    // event loop's next turn; nothing is lost or reordered.
    void dataMeanwhileGoesToTheNextEventAtOnce()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        QList<QByteArray> chunks;
        bool loopRan = false;
        bool secondBeforeLoop = false;
        connect(&serial, &TLazSerial::OnRxData, this, [&] {
            chunks << serial.ReadWaiting();
            if (chunks.size() == 1) {
                // A zero timer fires on the next turn of the event loop. If loopRan is still false
                // at the second chunk, that chunk was delivered without going back to the loop.
                QTimer::singleShot(0, this, [&] { loopRan = true; });
                // The driver refills its buffer from what it still holds.
                QVERIFY(pty.waitForInput(1));
            } else if (chunks.size() == 2) {
                secondBeforeLoop = !loopRan;
            }
        });
        openOn(serial, pty);

        // Two full buffers of the driver (4 KiB less one) and no more: the read after the
        // second finds the line empty, which must not pass for a hang-up.
        QByteArray sent;
        // Digits 0 to 9 repeated up to 2 * 4095 = 8190 bytes. As 4095 is not a multiple of 10, the
        // second buffer starts with 5, and swapping the two would break the sequence.
        for (int i = 0; sent.size() < 2 * 4095; ++i)
            sent += QByteArray::number(i % 10);
        QVERIFY(pty.write(sent));
        QVERIFY(pty.waitForInput(4095));
        QTRY_COMPARE_WITH_TIMEOUT(chunks.join().size(), sent.size(), 5000);
        QCOMPARE(chunks.join(), sent);
        QVERIFY(secondBeforeLoop);
        // After the line has been found empty the port must still deliver, which a false hang-up
        // would prevent.
        QVERIFY(pty.write("more"));
        QTRY_COMPARE_WITH_TIMEOUT(chunks.last(), QByteArray("more"), 5000);
        QVERIFY(serial.Active());
    }

    // A hang-up while a data event runs: the read after it fails, the loss is reported once
    // and no data event follows.
    void hangUpDuringDataEvent()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        QSignalSpy lost(&serial, &TLazSerial::DeviceLost);
        int events = 0;
        // -1 means that no loss has been reported. The slot below stores the number of data events
        // at that moment, so any later one makes the two counts differ.
        int eventsAtLoss = -1;
        connect(&serial, &TLazSerial::OnRxData, this, [&] {
            ++events;
            serial.ReadWaiting();
            // Closing the master side is what the slave sees as a hang-up. It happens inside the
            // handler, after its read, so the next read is the one to meet it.
            pty.closeMaster();
        });
        connect(&serial, &TLazSerial::DeviceLost, this, [&] { eventsAtLoss = events; });
        openOn(serial, pty);

        QVERIFY(pty.write(QByteArray(2 * 4095, 'x')));
        QVERIFY(pty.waitForInput(4095));
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        // One more round of events gives a repeated report or a late data event the chance to show
        // itself before the final counts.
        QCoreApplication::processEvents();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(events, eventsAtLoss);
    }

    void readClosedPort()
    {
        TLazSerial serial;
        // Caught by hand because the text is checked too; QFAIL covers the case where nothing is
        // thrown.
        try {
            serial.ReadWaiting();
            QFAIL("no exception");
        } catch (const ESerialError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("ComPort error: can not read from a closed port."));
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
        }
    }

    // A handler that closes the port and then reads gets the error and hands it back; the
    // next open delivers again.
    void readAfterCloseInsideDataEvent()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        int events = 0;
        bool threw = false;
        QByteArray received;
        connect(&serial, &TLazSerial::OnRxData, this, [&] {
            if (++events == 1) {
                // Closes the port from within its own data event, so the read that follows finds
                // it closed.
                serial.setActive(false);
                try {
                    serial.ReadWaiting();
                } catch (const ESerialError &error) {
                    threw = true;
                    // Hands the caught error back to the component, so no exception leaves the
                    // handler and passes through Qt's signal delivery.
                    serial.readFailed(error);
                }
                return;
            }
            received += serial.ReadWaiting();
        });
        openOn(serial, pty);
        QVERIFY(pty.write("lost"));
        QTRY_COMPARE_WITH_TIMEOUT(events, 1, 5000);
        QVERIFY(threw);
        QVERIFY(!serial.Active());

        serial.setActive(true);
        QVERIFY(pty.write("again"));
        // Compared whole: bytes of "lost" left over from the closed session would show up in front
        // of "again".
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("again"), 5000);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text") << QByteArray("This is a line of textand another line");
        QTest::newRow("all byte values") << [] {
            QByteArray all;
            for (int i = 0; i < 256; ++i)
                all += char(i);
            return all;
        }();
        // Far more than the pty takes in one go, so the write has to be completed in pieces from
        // the event loop.
        QTest::newRow("more than a pty holds") << QByteArray(300000, 'x');
    }
    // The write returns at once; what the pty does not take goes out as it is read, and the
    // counts reported add up to what arrived.
    void write()
    {
        QFETCH(QByteArray, data);
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        openOn(serial, pty);
        // Attached after the open, so HR_Connect is not among the reports compared below.
        QSignalSpy status(&serial, &TLazSerial::OnStatus);

        QByteArray atDevice;
        // The device side reads on its own thread because the rest of a large write leaves only
        // while this thread runs the event loop and somebody empties the pty.
        std::thread reader([&] { atDevice = pty.read(data.size(), 20000); });
        // The result is the full size even if part of the data is still queued; the reports tell
        // what has really gone out.
        const qint64 result = serial.WriteBytes(data);
        QTRY_COMPARE_WITH_TIMEOUT(writeCounts(status), qint64(data.size()), 20000);
        // atDevice is written by the reader thread, so it may be looked at only after the join.
        reader.join();
        QCOMPARE(result, data.size());
        QCOMPARE(atDevice.size(), data.size());
        QCOMPARE(atDevice, data);
        // Small writes must go out in one piece with one report; larger ones may be split in any
        // way, so for them only the sum is checked.
        if (data.size() < 4096)
            QCOMPARE(statusReports(status),
                     QStringList{report("HR_WriteCount", QString::number(data.size()))});
    }

    // Nothing reaches the device; what the next real write sends shows that.
    void writeNothing_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("expected");
        // An empty write on an open port still reports a count of 0, whereas a closed port reports
        // nothing.
        QTest::newRow("zero bytes") << true << QStringList{report("HR_WriteCount", "0")};
        QTest::newRow("port closed") << false << QStringList{};
    }
    void writeNothing()
    {
        QFETCH(bool, open);
        QFETCH(QStringList, expected);
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        serial.setDevice(pty.slavePath());
        serial.setActive(open);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);

        const QByteArray data = open ? QByteArray() : QByteArray("refused");
        // On the closed port the call returns 7, the length of "refused", as if it had been
        // written; the return value does not show that the bytes went nowhere.
        QCOMPARE(serial.WriteBytes(data), data.size());
        QCOMPARE(statusReports(status), expected);

        // Opens the port in the closed row and does nothing in the other, where it is already
        // open.
        serial.setActive(true);
        QCOMPARE(serial.WriteBytes("marker"), 6);
        // The marker must be the first thing to arrive. Had "refused" been queued for the next
        // open, it would come out ahead of it.
        QCOMPARE(pty.read(6), QByteArray("marker"));
    }

    // A device that takes nothing more: what it took stays sent, what it never took is
    // dropped at the limit and never goes out later.
    void writeTimeLimit()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        TLazSerial serial;
        // A short limit, set before the port is opened, keeps the test quick; the same 300 must
        // come back in the signal below.
        serial.SynSer()->setDeadlockTimeout(300);
        openOn(serial, pty);
        QSignalSpy status(&serial, &TLazSerial::OnStatus);
        QSignalSpy discarded(&serial, &TLazSerial::OutputDiscarded);

        QByteArray data;
        // The alphabet repeats, so a gap in what arrives shows up as a break in the letters unless
        // its length is a multiple of 26.
        for (int i = 0; i < 1000000; ++i)
            data += char('a' + i % 26);
        QCOMPARE(serial.WriteBytes(data), data.size());
        // What the pty took at once is reported by the time the call returns, in a single report.
        QCOMPARE(status.size(), 1);
        // Nobody reads the pty here, so it stays full until the limit passes; wait() runs the
        // event loop meanwhile.
        QVERIFY(discarded.wait(5000));
        // The pty may have taken a little more meanwhile, each piece reported.
        const qint64 taken = writeCounts(status);
        QVERIFY(taken < data.size());
        // Sent and dropped must add up to the whole: if 4095 bytes had been taken, 995905 would
        // have to be reported as discarded.
        QCOMPARE(discarded.at(0).at(1).toLongLong(), data.size() - taken);
        QCOMPARE(discarded.at(0).at(2).toInt(), 300);

        // The port is still usable after the discard, and this write must not revive the dropped
        // bytes.
        QCOMPARE(serial.WriteBytes("marker"), 6);
        QByteArray arrived;
        // Each try drains the pty and appends to what came before, which also makes room for the
        // marker.
        QTRY_VERIFY_WITH_TIMEOUT((arrived += pty.readAll(10)).endsWith("marker"), 10000);
        // Exactly the part reported as sent, followed directly by the marker, with nothing from
        // the discarded rest in between.
        QCOMPARE(arrived, data.left(taken) + "marker");
        QTRY_COMPARE_WITH_TIMEOUT(writeCounts(status), qint64(arrived.size()), 5000);
        // The marker went out in time, so the one discard remains the only one.
        QCOMPARE(discarded.size(), 1);
    }
};

TETRALINE_TEST(TstLazSerialPty);
#include "tst_lazserial.moc"
