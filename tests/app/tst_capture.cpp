// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/capturemenu.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/filesizelimit.h"
#include "common/testutils.h"
#include "platform/serial/capture.h"
#include "platform/widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using testutils::readFile;

namespace {

// What the log says was read, in all.
qsizetype bytesRead(const AppFixture &app)
{
    // The terminal reads in chunks of no fixed size, so the tests wait for this sum and not for a
    // number of reports.
    qsizetype total = 0;
    for (const QString &line : app.newLogLines()) {
        if (line.startsWith(QLatin1String("ReadCount : ")))
            total += line.mid(12).toLongLong();
    }
    return total;
}

// The expected content of a capture of lines: every line, the last one too, ends in a single LF,
// and no lines at all give an empty file.
QByteArray linesAsFile(const QStringList &lines)
{
    QByteArray file;
    for (const QString &line : lines)
        file += line.toLatin1() + '\n';
    return file;
}

// Actions are looked up by object name among the view's children. A missing one gives null, which
// the menu test uses to show that the log has no raw capture.
QAction *action(QWidget *view, const char *name)
{
    return view->findChild<QAction *>(QLatin1String(name));
}

// Con A's capture started on `path`, as the menu would start it.
QObject *startCapture(const QString &path, bool raw)
{
    QObject *capture = component("Capture_A");
    // The file name and the mode are set first, since setting Active is what starts the capture.
    capture->setProperty("FileName", path);
    capture->setProperty("Raw", raw);
    capture->setProperty("Active", true);
    return capture;
}

// Looks through the top-level windows for a visible box with the known name. It returns null until
// the box is up, so a caller can poll it with QTRY_VERIFY.
QMessageBox *errorBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("CaptureErrorBox") && w->isVisible())
            return qobject_cast<QMessageBox *>(w);
    }
    return nullptr;
}

} // namespace

// Runs captures in the whole program, with a pseudo-terminal as the far end of the line, and
// compares the file with what was sent or what the view shows. Apart from proposedName(), each
// test builds its own AppFixture, so no capture or log line carries over from one test to the
// next.
class TstCapture : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        AppFixture app;
        for (const char *name :
             {"Capture_A", "Capture_B", "Capture_C", "Capture_D", "Capture_Log"}) {
            QObject *capture = component(QLatin1String(name));
            QVERIFY(capture);
            QCOMPARE(capture->property("Active").toBool(), false);
            QCOMPARE(capture->property("FileName").toString(), QString());
            QCOMPARE(capture->property("Error").toString(), QString());
            // The connections' captures start out raw. The log's capture is the one exception, and
            // qstrcmp() returns 0 only for its name.
            QCOMPARE(capture->property("Raw").toBool(), qstrcmp(name, "Capture_Log") != 0);
        }
        // The connection must point to the same object that the lookup by name finds, or received
        // data would go to another capture than the one the tests set up.
        QCOMPARE(con(ConnectionId::B).Capture, child<FileCapture>("Capture_B"));
    }

    // Raw: every byte as it came, whatever the view makes of it. Lines: the terminal's
    // lines after line-end removal and time stamp, one per line.
    void capturesOnAPty_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("raw") << true;
        QTest::newRow("lines") << false;
    }
    void capturesOnAPty()
    {
        QFETCH(bool, raw);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.log");
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.RemoveCRLF->setChecked(true);
        a.TimeStampReceived->setChecked(true);
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());

        QObject *capture = startCapture(path, raw);
        QVERIFY(capture->property("Active").toBool());

        QByteArray sent;
        // Every byte value once, control characters and NUL included, so a raw capture that
        // altered or lost any of them would fail.
        for (int i = 0; i < 256; ++i)
            sent += char(i);
        sent += "OK\r\nline two\n\r";
        // The data is 256 + 14 = 270 bytes: three pieces of 70 and a last one of 60, as mid()
        // stops at the end. Data longer than 280 bytes would need more rounds.
        for (int i = 0; i < 4; ++i)
            QVERIFY(line.pty.write(sent.mid(i * 70, 70)));
        // Stopping the capture before everything is read would cut the file short, so the log's
        // byte count has to reach the full size first.
        QTRY_COMPARE_WITH_TIMEOUT(bytesRead(app), sent.size(), 10000);
        if (raw) {
            // Flushed while the capture runs.
            QTRY_COMPARE_WITH_TIMEOUT(readFile(path), sent, 5000);
        }
        capture->setProperty("Active", false);
        // How the bytes fall into reads is not fixed, and each read makes a terminal line. The
        // expected lines are therefore taken from the terminal and not written out here.
        const QStringList shown = a.Term->Lines();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path), raw ? sent : linesAsFile(shown), 5000);
        if (!raw) {
            // The separator depends on the system's locale, so a dot in the pattern accepts
            // whatever character stands there.
            const QRegularExpression stamp(QStringLiteral(" @\\d\\d.\\d\\d.\\d\\d.\\d\\d\\d$"));
            for (const QString &l : shown)
                QVERIFY2(stamp.match(l).hasMatch(), qPrintable(l));
        }
        QVERIFY(capture->property("Error").toString().isEmpty());
    }

    // Split at line ends, a capture of shown lines gets the lines as the terminal shows
    // them: each once it is complete (the open one when the capture stops), with its time
    // stamp, a torn CR LF one break. Each
    // chunk is read on its own before the next is written.
    void capturesSplitLinesOnAPty_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<bool>("splitOffAtEnd");
        QTest::addColumn<QByteArray>("file"); // without time stamps
        // The CR ends one chunk and the LF starts the next. Taken as two breaks, they would put an
        // empty line between "one" and "two".
        QTest::newRow("CR LF torn") << QList<QByteArray>{"one\r", "\ntwo\r\n"} << false << false
                                    << QByteArray("one\ntwo\n");
        QTest::newRow("word torn") << QList<QByteArray>{"hel", "lo wor", "ld\n"} << false << false
                                   << QByteArray("hello world\n");
        // A CR alone ends a line, but LF CR is not a pair: it makes two breaks, hence the empty
        // line between "b" and "c".
        QTest::newRow("lone CR, LF CR")
            << QList<QByteArray>{"a\rb\n\rc", "\r"} << false << false << QByteArray("a\nb\n\nc\n");
        QTest::newRow("several lines a chunk") << QList<QByteArray>{"1\n2\n3", "\n4\r\n"} << false
                                               << false << QByteArray("1\n2\n3\n4\n");
        // "open" has no line end, so it reaches the file only through the stop of the capture.
        QTest::newRow("open line at the stop")
            << QList<QByteArray>{"done\n", "open"} << false << false << QByteArray("done\nopen\n");
        // Turning splitting off ends the open line before the capture stops. It must be written
        // once, not again at the stop.
        QTest::newRow("open line ended by split off")
            << QList<QByteArray>{"done\n", "open"} << false << true << QByteArray("done\nopen\n");
        // "y" and "z" arrive in separate chunks but form one line, so the file must hold two
        // stamps and not three.
        QTest::newRow("stamped") << QList<QByteArray>{"x\r", "\ny", "z\r\n"} << true << false
                                 << QByteArray("x\nyz\n");
    }
    void capturesSplitLinesOnAPty()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(bool, stamped);
        QFETCH(bool, splitOffAtEnd);
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.log");
        AppFixture app;
        const Connection &a = con(ConnectionId::A);
        a.TimeStampReceived->setChecked(stamped);
        // setProperty() returns false for a property the class does not declare, so a renamed
        // property fails here and does not go unnoticed.
        QVERIFY(a.Term->setProperty("SplitAtLineEnds", true));
        OpenLine line(ConnectionId::A);
        QVERIFY(line.ok());
        QObject *capture = startCapture(path, false);

        qsizetype sent = 0;
        for (const QByteArray &chunk : chunks) {
            QVERIFY(line.pty.write(chunk));
            sent += chunk.size();
            QTRY_COMPARE_WITH_TIMEOUT(bytesRead(app), sent, 10000);
        }
        // Done while the capture is still active, so that the line closed by the switch can still
        // be written.
        if (splitOffAtEnd)
            QVERIFY(a.Term->setProperty("SplitAtLineEnds", false));
        capture->setProperty("Active", false);

        // Every line as shown, the open one too: the capture stopped after it.
        const QStringList shown = a.Term->Lines();
        // Compares the file with the terminal first. The check against the row below catches the
        // case where both are wrong in the same way.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path), linesAsFile(shown), 5000);
        QString unstamped = QString::fromLatin1(readFile(path));
        if (stamped) {
            // Split lines carry the stamp in front, unlike the suffix in capturesOnAPty(). The
            // group keeps the LF before a stamp, so replacing a match with it removes the stamp
            // alone and leaves the line break.
            const QRegularExpression stamp(QStringLiteral("(^|\n)\\d\\d.\\d\\d.\\d\\d.\\d\\d\\d "));
            // One stamp per line: the "stamped" row has two LFs in its expected file, so two
            // matches are needed.
            QCOMPARE(unstamped.count(stamp), file.count('\n'));
            unstamped.replace(stamp, QStringLiteral("\\1"));
        }
        QCOMPARE(unstamped.toLatin1(), file);
    }

    // The program ends while a capture runs: the open line is in the file too.
    void openSplitLineWhenTheWindowGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.log");
        {
            // The inner block destroys the line and then the fixture with the capture still
            // active, and the file is read after that.
            AppFixture app;
            const Connection &a = con(ConnectionId::A);
            QVERIFY(a.Term->setProperty("SplitAtLineEnds", true));
            OpenLine line(ConnectionId::A);
            QVERIFY(line.ok());
            startCapture(path, false);
            QVERIFY(line.pty.write("done\nopen"));
            // "done", the LF and "open" make 9 bytes.
            QTRY_COMPARE_WITH_TIMEOUT(bytesRead(app), 9, 10000);
        }
        // A plain comparison without polling: once the fixture is gone, nothing is left that could
        // still write.
        QCOMPARE(readFile(path), QByteArray("done\nopen\n"));
    }

    void capturesTheLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.log");
        AppFixture app;
        QObject *capture = component("Capture_Log");
        capture->setProperty("FileName", path);
        capture->setProperty("Active", true);
        {
            // The block closes the line while the log is being captured, so the disconnect message
            // has to be in the file as well.
            OpenLine line(ConnectionId::C);
            QVERIFY(line.ok());
            QVERIFY(line.pty.write("x"));
            QTRY_COMPARE_WITH_TIMEOUT(bytesRead(app), 1, 10000);
        }
        capture->setProperty("Active", false);
        const QStringList logged = app.newLogLines();
        QVERIFY(logged.contains("Con C disconnected"));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path), linesAsFile(logged), 5000);
    }

    // The file fills up mid-capture: the capture stops with a box that blocks nothing and
    // one log line, and the line goes on receiving.
    void writeErrorKeepsReceiving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.log");
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        OpenLine line(ConnectionId::B);
        QVERIFY(line.ok());
        QObject *capture = component("Capture_B");
        capture->setProperty("FileName", path);
        capture->setProperty("Active", true);
        {
            // The first 600 bytes fit under the limit of 1000. The second 600 would make 1200, so
            // the write fails after 400 of them.
            FileSizeLimit limit(1000);
            QVERIFY(limit.isSet());
            QVERIFY(line.pty.write(QByteArray(600, 'a')));
            // Waits for the first block to be in the file, so the failure can only come from the
            // second one.
            QTRY_COMPARE_WITH_TIMEOUT(QFile(path).size(), 600, 10000);
            QVERIFY(line.pty.write(QByteArray(600, 'b')));
            QTRY_VERIFY_WITH_TIMEOUT(!capture->property("Active").toBool(), 10000);
        }
        const QString error = capture->property("Error").toString();
        QCOMPARE(error, "Could not write " + path + ": File too large");
        // Joining the filtered lines and comparing the whole text also proves that there is
        // exactly one such line.
        QCOMPARE(app.newLogLines().filter("Capture").join('\n'),
                 "Capture of Con B stopped: " + error);
        QTRY_VERIFY(errorBox());
        QMessageBox *box = errorBox();
        QVERIFY(!box->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(box->informativeText(), error);

        QVERIFY(line.pty.write("after"));
        QTRY_VERIFY_WITH_TIMEOUT(b.Term->Lines().contains("after"), 10000);
        // Still 1000 after "after" was received: the stopped capture writes no more, while the
        // terminal goes on.
        QCOMPARE(QFile(path).size(), 1000);
        box->close();
    }

    void fromTheContextMenu()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("chosen.log");
        AppFixture app;
        QWidget *term = con(ConnectionId::D).Term;
        auto *capture = child<FileCapture>("Capture_D");
        QAction *raw = action(term, "Act_Capture_D_Raw");
        QAction *lines = action(term, "Act_Capture_D_Lines");
        QAction *stop = action(term, "Act_Capture_D_Stop");
        QVERIFY(raw && lines && stop);
        // Starting and stopping exclude each other: the two start actions show while the capture
        // is idle, the stop action while it runs.
        QVERIFY(raw->isVisible() && lines->isVisible() && !stop->isVisible());
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    term->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(term, &menuEvent);
        auto *menu = term->findChild<QMenu *>();
        QVERIFY(menu);
        QVERIFY(menu->actions().contains(raw) && menu->actions().contains(lines));
        menu->close();

        // Cancelled: nothing starts.
        testutils::whenModalShown(
            [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        // The handler is in place before trigger(), because the dialog opens and closes within
        // that call. The result can be checked right after it.
        lines->trigger();
        QVERIFY(!capture->Active());

        QString proposed;
        testutils::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Read before selectFile() replaces the selection. With no selection value(0) gives an
            // empty string, and the pattern below then fails.
            proposed = dialog->selectedFiles().value(0);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        lines->trigger();
        // The name holds the current time, so only its shape is checked here. proposedName()
        // checks the exact text with a fixed time.
        QVERIFY(QRegularExpression(QStringLiteral("/tetraline-D-\\d{8}-\\d{6}\\.log$"))
                    .match(proposed)
                    .hasMatch());
        QVERIFY(capture->Active());
        QVERIFY(!capture->Raw());
        QCOMPARE(capture->FileName(), path);
        QVERIFY(!raw->isVisible() && !lines->isVisible() && stop->isVisible());
        stop->trigger();
        QVERIFY(!capture->Active());
        QVERIFY(raw->isVisible());

        QWidget *log = FmMain->Mem_Messages;
        // The log consists of shown lines only, so it offers no raw capture.
        QVERIFY(!action(log, "Act_Capture_Log_Raw"));
        QVERIFY(action(log, "Act_Capture_Log_Lines") && action(log, "Act_Capture_Log_Stop"));
    }

    // The fixed time has one-digit parts to show the padding: hour 3, minute 4 and second 5 become
    // "030405".
    void proposedName()
    {
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(proposedCaptureFile("A", when), documents + "/tetraline-A-20260102-030405.log");
        QCOMPARE(proposedCaptureFile("log", when),
                 documents + "/tetraline-log-20260102-030405.log");
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT code to be built.
TETRALINE_TEST(TstCapture);
#include "tst_capture.moc"
