// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/pagecontrol.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Finds a bar by object name, so the tests reach it as a plain QWidget through its properties and
// invokable methods. The letter is the enumerator's number added to 'A', so the enumerators must
// count up from 0 in letter order for B to give SendLine_B.
QWidget *bar(ConnectionId id)
{
    return child<QWidget>(QStringLiteral("SendLine_") + QChar(u'A' + int(id)));
}

// Child names extend the bar's own name: role "Input" on A looks for SendLine_A_Input. findChild
// returns null when the name is unknown or the widget is not a W, so role and type must both
// match.
template<typename W> W *part(ConnectionId id, const char *role)
{
    return bar(id)->findChild<W *>(bar(id)->objectName() + u'_' + QLatin1String(role));
}

// Fills in the bar as a user would, then triggers it. The three properties must be set before the
// call, since send takes no arguments.
void sendLine(ConnectionId id, const QString &text, bool hex, const QString &ending)
{
    QWidget *b = bar(id);
    b->setProperty("Text", text);
    b->setProperty("Hex", hex);
    b->setProperty("LineEnding", ending);
    // This proves that the method exists and was called, not that bytes went out: a refused line
    // passes here too. The tests read Message, the log or the pty for the outcome.
    QVERIFY(QMetaObject::invokeMethod(b, "send"));
}

// What the component sent, read from the device side while the event loop runs.
QByteArray received(PtyPair &pty, qsizetype count)
{
    QByteArray got;
    // A short read shows in the comparison that follows.
    (void)QTest::qWaitFor(
        [&] {
            // Adds to what earlier rounds got, because one line may arrive in several pieces.
            got += pty.readAll(1);
            // At least count, not exactly: a piece may run past it, and the surplus should end the
            // wait and then fail the comparison. Bytes that arrive after this point are not seen.
            return got.size() >= count;
        },
        10000);
    return got;
}

// Reads the device side on a thread of its own, as a device would, for long sends.
class MasterReader
{
public:
    // Borrows the descriptor and does not close it. The reader must therefore be declared after
    // the object that owns the pty, so that it is destroyed, and its thread ended, first.
    explicit MasterReader(int fd)
        : m_fd(fd)
    {}
    // Raises the flag before joining; the other way round, join would wait for a loop that has no
    // reason to end. The poll timeout bounds how long the thread takes to notice.
    ~MasterReader()
    {
        m_stop = true;
        m_thread.join();
    }
    // The thread's lambda holds this object's address, so a copy would leave it working on the
    // wrong object.
    MasterReader(const MasterReader &) = delete;
    MasterReader &operator=(const MasterReader &) = delete;

    qsizetype size() const
    {
        std::lock_guard lock(m_mutex);
        return m_data.size();
    }
    // The returned QByteArray shares its data until one side changes it. A later append in the
    // thread then works on its own copy, so the caller's snapshot stays as it was.
    QByteArray data() const
    {
        std::lock_guard lock(m_mutex);
        return m_data;
    }

private:
    void run()
    {
        std::vector<char> buffer(1 << 16);
        // Can be reused for each poll, which writes to revents and leaves the descriptor and the
        // requested events alone.
        pollfd p{m_fd, POLLIN, 0};
        while (!m_stop) {
            // Zero is a timeout and a negative value an error; both lead back to the stop flag,
            // which is thus looked at about every 20 ms on a silent line.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            // Reads into the local buffer before taking the lock, so a test asking for size()
            // waits for an append at most. A result of zero or less adds nothing and the loop goes
            // on.
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_data.append(buffer.data(), n);
            }
        }
    }

    int m_fd;
    // Written by the destructor's thread and read by the reader's, hence atomic.
    std::atomic<bool> m_stop = false;
    // Mutable so that the const accessors can lock it.
    mutable std::mutex m_mutex;
    QByteArray m_data;
    // Must stay the last member. Members are initialised in order of declaration and the thread
    // starts at once, so the descriptor, flag, mutex and data have to exist by then.
    std::thread m_thread{[this] { run(); }};
};

// Writes pseudo-random bytes to data.bin and hands them back in content for comparison. An empty
// path reports a failed write.
QString writeRandomFile(const QTemporaryDir &dir, qsizetype size, QByteArray *content)
{
    content->resize(size);
    // Seeded with the size, so the same size gives the same bytes on each run and a failure can be
    // repeated.
    QRandomGenerator generator(size);
    // Fills whole 32-bit words: 3145728 bytes are 786432 words. A size that is not a multiple of 4
    // would leave its last one to three bytes unfilled.
    generator.fillRange(reinterpret_cast<quint32 *>(content->data()), size / 4);
    const QString path = dir.filePath("data.bin");
    return testutils::writeFile(path, *content) ? path : QString();
}

} // namespace

// Drives the send bars through their properties and compares three witnesses: the bytes at the
// device end of a pty, the log and the bar's own Message. Each test builds its own AppFixture, and
// the OpenLine comes after it so that the line goes away first.
class TstSendBar : public QObject
{
    Q_OBJECT
private slots:
    // The pty's modem inputs are all inactive: typed lines go out all the same.
    void typedLineArrives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << "ATI" << false << "None" << QByteArray("ATI");
        QTest::newRow("CR") << "ATI" << false << "CR" << QByteArray("ATI\r");
        QTest::newRow("LF") << "ATI" << false << "LF" << QByteArray("ATI\n");
        QTest::newRow("CRLF") << "ATI" << false << "CRLF" << QByteArray("ATI\r\n");
        // The euro sign has no Latin-1 code and goes out as a question mark, while é becomes the
        // single byte E9.
        QTest::newRow("Latin-1") << QString::fromUtf8("1 €, 2 é") << false << "None"
                                 << QByteArray("1 ?, 2 \xe9");
        // Spaces between pairs are optional and letter case is free: "0D0a" is two bytes. The
        // expected array needs its explicit length, because it begins with a zero byte that would
        // otherwise end it.
        QTest::newRow("hex") << "00 ff 0D0a 7F" << true << "None"
                             << QByteArray("\x00\xff\r\n\x7f", 5);
        // The line ending follows hex input as well: 41 54 becomes AT, then CR and LF.
        QTest::newRow("hex, CRLF") << "41 54" << true << "CRLF" << QByteArray("AT\r\n");
        // An empty input still sends the chosen ending, but it is the one row whose text must stay
        // out of the history.
        QTest::newRow("only a line end") << "" << false << "CR" << QByteArray("\r");
    }
    void typedLineArrives()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(QString, ending);
        QFETCH(QByteArray, bytes);
        AppFixture app;
        OpenLine line(ConnectionId::B);
        QVERIFY(line.ok());
        // Opening the line may log something too; mid(before) later leaves just the lines written
        // by the two sends.
        const int before = int(app.newLogLines().size());

        sendLine(ConnectionId::B, text, hex, ending);
        // A marker after it shows that nothing else went out in between.
        sendLine(ConnectionId::B, "#", false, "None");
        // For the CRLF row this waits for 5 bytes plus the marker, 6 in all. A stray byte between
        // the two sends would come before the '#' and break the comparison.
        QCOMPARE(received(line.pty, bytes.size() + 1), bytes + '#');

        const QStringList log = app.newLogLines().mid(before);
        // The logged count includes the line ending, so "ATI" with CRLF is logged as 5 bytes.
        // Comparing the whole filtered list also rules out a third send.
        QCOMPARE(log.filter("Sent "),
                 (QStringList{QStringLiteral("Sent %1 bytes to B").arg(bytes.size()),
                              "Sent 1 bytes to B"}));
        QVERIFY(log.filter("Modem Status").isEmpty());
        // A successful send empties the input. Text and Message both describe the later send here,
        // which is the marker.
        QCOMPARE(bar(ConnectionId::B)->property("Text").toString(), QString());
        QCOMPARE(bar(ConnectionId::B)->property("Message").toString(), "Sent 1 bytes.");
        const QStringList history = bar(ConnectionId::B)->property("History").toStringList();
        QCOMPARE(history.last(), "#");
        // A remembered line is stored as it was typed, hex digits included, and an empty one is
        // left out.
        QCOMPARE(history.contains(text), !text.isEmpty());
    }

    // The line is refused as a whole: the valid pair 41 before the mistake must not go out either.
    void badHexSendsNothing()
    {
        AppFixture app;
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        sendLine(ConnectionId::A, "41 4G", true, "CRLF");
        QWidget *a = bar(ConnectionId::A);
        // Positions count from 1 and include the space: in "41 4G" the G is the fifth character.
        QCOMPARE(a->property("Message").toString(),
                 "Not sent: \"G\" at position 5 is not a hex digit.");
        // Kept for mending, and not remembered.
        QCOMPARE(a->property("Text").toString(), "41 4G");
        QCOMPARE(a->property("History").toStringList(), QStringList{});

        // A good send afterwards flushes out leftovers. Had the refused line sent its 41 or its
        // CRLF, those bytes would arrive ahead of "ok".
        sendLine(ConnectionId::A, "ok", false, "None");
        QCOMPARE(received(line.pty, 2), "ok");
        QCOMPARE(app.newLogLines().filter("Sent "), QStringList{"Sent 2 bytes to A"});
    }

    void echoFollowsTheOption()
    {
        AppFixture app;
        OpenLine line(ConnectionId::C);
        QVERIFY(line.ok());
        const Connection &c = con(ConnectionId::C);
        // First with the option untouched: the device gets the line and the terminal stays empty.
        sendLine(ConnectionId::C, "quiet", false, "CR");
        QCOMPARE(received(line.pty, 6), "quiet\r");
        QCOMPARE(c.Term->Lines(), QStringList{});

        // Takes effect on the next send, with the line still open.
        c.EchoSent->setChecked(true);
        // Byte 07 is the BEL control character; the echo keeps it in the terminal's text as it is.
        // The earlier "quiet" must not turn up late.
        sendLine(ConnectionId::C, "41 54 07", true, "None");
        QCOMPARE(received(line.pty, 3), "AT\a");
        QCOMPARE(c.Term->Lines(), QStringList{"AT\a"});
    }

    // There is no OpenLine here, so D stays off. The refusal shows in the bar's Message and leaves
    // no trace in the log.
    void offConnectionSendsNothing()
    {
        AppFixture app;
        sendLine(ConnectionId::D, "hello", false, "CRLF");
        QCOMPARE(bar(ConnectionId::D)->property("Message").toString(),
                 "Con D is off: switch it on to send.");
        QCOMPARE(app.newLogLines(), QStringList{});
    }

    // Up and Down walk the history and come back to the draft; the history, line ending and
    // hex choice are kept in the options file, never in the session file.
    void historyIsBrowsedAndKept()
    {
        // Outlives the inner block, so the files written by the first run are still there for the
        // second.
        QTemporaryDir dir;
        const QString session = dir.filePath("tetraline.ini");
        {
            // The block ends the first run before its files are examined and before the second
            // fixture starts on them.
            AppFixture app({}, session);
            OpenLine line(ConnectionId::A);
            QVERIFY(line.ok());
            for (const char *text : {"one", "two", "three", "two"})
                sendLine(ConnectionId::A, text, false, "LF");
            QCOMPARE(received(line.pty, 16), "one\ntwo\nthree\ntwo\n");
            // The second "two" does not add an entry; it moves the existing one to the newest
            // place, behind "three".
            QCOMPARE(bar(ConnectionId::A)->property("History").toStringList(),
                     (QStringList{"one", "three", "two"}));

            auto *input = part<QLineEdit>(ConnectionId::A, "Input");
            // Unsent text. The first Up has to put it aside, since the last Down is expected to
            // bring it back.
            input->setText("draft");
            const auto press = [&](Qt::Key key) {
                QTest::keyClick(input, key);
                return input->text();
            };
            QCOMPARE(press(Qt::Key_Up), "two");
            QCOMPARE(press(Qt::Key_Up), "three");
            QCOMPARE(press(Qt::Key_Up), "one");
            // At the oldest entry Up stays put and does not wrap round to the newest.
            QCOMPARE(press(Qt::Key_Up), "one");
            QCOMPARE(press(Qt::Key_Down), "three");
            QCOMPARE(press(Qt::Key_Down), "two");
            QCOMPARE(press(Qt::Key_Down), "draft");
            // Set without a send after it, so the choice must be saved from the bar's state and
            // not as part of sending.
            bar(ConnectionId::A)->setProperty("Hex", true);
        }
        QVERIFY(!testutils::readFile(session).contains("SendLine"));
        // The options file lies beside the session file, its name made from the session's:
        // tetraline.ini gives tetraline-options.ini.
        QVERIFY(QFile::exists(dir.filePath("tetraline-options.ini")));

        AppFixture again({}, session);
        QWidget *a = bar(ConnectionId::A);
        QCOMPARE(a->property("History").toStringList(), (QStringList{"one", "three", "two"}));
        QCOMPARE(a->property("LineEnding").toString(), "LF");
        QCOMPARE(a->property("Hex").toBool(), true);
        // B was not touched in the first run, so A's LF must not have spread to it.
        QCOMPARE(bar(ConnectionId::B)->property("LineEnding").toString(), "None");
    }

    void openedFromTheTerminal()
    {
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        auto *action = b.Term->findChild<QAction *>("Act_SendLine_B");
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence("Ctrl+Shift+S"));

        // The terminal's own menu lists it with the other tools, after its entries.
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    b.Term->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns once the event is handled, so the terminal has to open its menu
        // without blocking; the test goes on while the menu is up.
        QCoreApplication::sendEvent(b.Term, &menuEvent);
        auto *menu = b.Term->findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> tools = b.Term->actions();
        QVERIFY(tools.contains(action));
        const QList<QAction *> entries = menu->actions();
        // Takes as many entries from the end as there are tools: with 2 tools in a menu of 8,
        // entries 6 and 7, and the separator is then expected at 5.
        QCOMPARE(entries.mid(entries.size() - tools.size()), tools);
        QVERIFY(entries.at(entries.size() - tools.size() - 1)->isSeparator());
        // An open popup takes keyboard input in Qt, so the menu goes before the shortcut is tried.
        menu->close();

        FmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FmMain));
        // Brings B's terminal to the front. The key is then sent to the main window, and B's bar
        // must open while A's stays hidden.
        FmMain->PageControl1->setActivePage(b.TermTab);
        QTest::keyClick(FmMain, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(bar(ConnectionId::B)->isVisible());
        QVERIFY(!bar(ConnectionId::A)->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>(ConnectionId::B, "Input"));
        // Enter in the input line sends.
        OpenLine line(ConnectionId::B);
        QVERIFY(line.ok());
        QTest::keyClicks(part<QLineEdit>(ConnectionId::B, "Input"), "x");
        QTest::keyClick(part<QLineEdit>(ConnectionId::B, "Input"), Qt::Key_Return);
        // No line ending was chosen in this run, so Return adds nothing to the x.
        QCOMPARE(received(line.pty, 1), "x");
    }

    // A file of a few MB goes out whole while the window's timers keep running.
    void fileArrivesWhole()
    {
        QTemporaryDir dir;
        QByteArray content;
        // 3 << 20 is 3145728, the number expected in the Message and the log below.
        const QString path = writeRandomFile(dir, 3 << 20, &content);
        QVERIFY(!path.isEmpty());
        AppFixture app;
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        con(ConnectionId::A).Serial->setBaudRate(LazSerial::br921600);
        // A pty buffers little, so a long send stalls unless someone drains the other end. From
        // here on nothing else may read the pty, or bytes would be missing from the reader's data.
        MasterReader reader(line.pty.masterFd());

        // A zero timer ticks at every turn of the event loop: a send that held the loop for
        // the whole file would let it tick once or twice.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        // Returns while the file is still on its way; the checks that follow depend on SendingFile
        // being set at once.
        QVERIFY(QMetaObject::invokeMethod(bar(ConnectionId::A), "sendFile", Q_ARG(QString, path)));
        QVERIFY(bar(ConnectionId::A)->property("SendingFile").toBool());
        // isVisibleTo asks whether the progress bar is shown within its bar, whether or not the
        // bar itself is on screen.
        QVERIFY(part<QProgressBar>(ConnectionId::A, "Progress")->isVisibleTo(bar(ConnectionId::A)));
        // Ticks from before this point do not count towards the check below.
        const int ticksBefore = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(!bar(ConnectionId::A)->property("SendingFile").toBool(), 120000);
        QVERIFY2(ticks - ticksBefore > 100, qPrintable(QString::number(ticks - ticksBefore)));

        // The sender may finish while the last bytes are still on their way to the reader thread,
        // so the size is waited for before the contents are compared.
        QTRY_COMPARE_WITH_TIMEOUT(reader.size(), content.size(), 30000);
        QVERIFY(reader.data() == content);
        QCOMPARE(bar(ConnectionId::A)->property("Message").toString(),
                 "Sent data.bin: 3145728 bytes.");
        QCOMPARE(app.newLogLines().last(), "Sent 3145728 bytes to A");
        QVERIFY(
            !part<QProgressBar>(ConnectionId::A, "Progress")->isVisibleTo(bar(ConnectionId::A)));
    }

    // The messages are prefixes, because the rest depends on how far the file got.
    void stoppedFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << true << "Cancelled: ";
        QTest::newRow("switched off") << false << "Stopped: the Connection was switched off. ";
    }
    void stoppedFile()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QByteArray content;
        // 16 << 20 is 16777216 bytes, long enough for the stop to fall in the middle of the file.
        const QString path = writeRandomFile(dir, 16 << 20, &content);
        AppFixture app;
        OpenLine line(ConnectionId::D);
        QVERIFY(line.ok());
        MasterReader reader(line.pty.masterFd());
        QWidget *d = bar(ConnectionId::D);
        QVERIFY(QMetaObject::invokeMethod(d, "sendFile", Q_ARG(QString, path)));
        // Waits for the first bytes at the device, so that the stop hits a send in progress and
        // the count below is above zero.
        QTRY_VERIFY(reader.size() > 0);
        // The switch is inverted: checked means off, so setChecked(true) ends the connection.
        if (cancel)
            QVERIFY(QMetaObject::invokeMethod(d, "cancelFile"));
        else
            con(ConnectionId::D).Switch->setChecked(true);
        QTRY_VERIFY(!d->property("SendingFile").toBool());

        QVERIFY2(d->property("Message").toString().startsWith(message),
                 qPrintable(d->property("Message").toString()));
        // A file that was cut short still gets exactly one log line, with the count it reached.
        const QStringList sentLines = app.newLogLines().filter("Sent ");
        QCOMPARE(sentLines.size(), 1);
        // Picks the second word: "Sent 4096 bytes to D" gives 4096.
        const qsizetype sent = sentLines.first().section(' ', 1, 1).toLongLong();
        QVERIFY(sent > 0 && sent < content.size());
        // The logged count must match what the device got: no byte counted that did not arrive,
        // and none arriving uncounted. The next check shows that they are the file's beginning,
        // unbroken.
        QTRY_COMPARE(reader.size(), sent);
        QVERIFY(reader.data() == content.left(sent));
    }

    // %1 stands for the full path, filled in by the test. An empty name means the temporary folder
    // itself.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.bin"
                                 << "Cannot read %1: No such file or directory.";
        QTest::newRow("folder") << ""
                                << "Cannot send %1: it is a folder.";
        // Opening a FIFO for reading normally blocks until a writer appears, so it has to be
        // refused by its type; waiting for it would freeze the window.
        QTest::newRow("pipe") << "fifo"
                              << "Cannot send %1: it is not a regular file.";
    }
    void unreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = name.isEmpty() ? dir.path() : dir.filePath(name);
        // mkfifo wants the path in the file system's own encoding, which encodeName gives, and
        // returns 0 on success.
        if (name == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        AppFixture app;
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        QVERIFY(QMetaObject::invokeMethod(bar(ConnectionId::A), "sendFile", Q_ARG(QString, path)));
        // The refusal is immediate: the state and the Message are read right after the call,
        // without running the event loop.
        QVERIFY(!bar(ConnectionId::A)->property("SendingFile").toBool());
        QCOMPARE(bar(ConnectionId::A)->property("Message").toString(), message.arg(path));
        QVERIFY(app.newLogLines().filter("Sent ").isEmpty());
    }
};

TETRALINE_TEST(TstSendBar);
#include "tst_sendbar.moc"
