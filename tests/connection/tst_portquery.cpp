// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "connection/portquery.h"
#include "platform/widgets/combobox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks how port names are found, packed into one comma-separated text and unpacked into a combo
// box. toCommaText() and fromCommaText() must undo each other; QuerySerialPorts() makes such a
// text from the current name source, and fillPortList() turns one into items. The two listing
// tests build small trees of folders and links in a temporary folder and scan those, so they need
// no real port. The name source is state shared by all tests in the process.
class TstPortQuery : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, even a failed one, so a source set by one test
    // cannot reach the next.
    void cleanup() { resetPortNameSource(); }

    void commaText_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "";
        // A lone empty name needs the quotes, because an empty text already means no names at all.
        QTest::newRow("one empty name") << QStringList{""} << "\"\"";
        QTest::newRow("plain, registry order") << QStringList{"COM3", "COM1"} << "COM3,COM1";
        QTest::newRow("blank") << QStringList{"USB Serial", "COM2"} << "\"USB Serial\",COM2";
        QTest::newRow("comma") << QStringList{"a,b"} << "\"a,b\"";
        // A quote inside a quoted name is doubled, so say "hi" becomes "say ""hi""".
        QTest::newRow("double quote") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
        QTest::newRow("control char") << QStringList{QStringLiteral("a\tb")} << "\"a\tb\"";
        // Between other names the two commas in a row are enough to mark the empty one.
        QTest::newRow("empty among others") << QStringList{"COM1", "", "COM2"} << "COM1,,COM2";
        QTest::newRow("duplicates kept") << QStringList{"COM1", "COM1"} << "COM1,COM1";
    }
    void commaText()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(toCommaText(names), text);
        QCOMPARE(fromCommaText(text), names);
    }

    void queryUsesTheSourceInItsOrder()
    {
        // A registry value holding a NUL is listed up to it.
        const QString cut = QString::fromUtf16(u"COM7\0junk", 9).section(QChar(u'\0'), 0, 0);
        setPortNameSource([cut] { return QStringList{"COM3", "COM1", cut, "My Port"}; });
        // Only the name with a blank is quoted, and COM3 stays ahead of COM1: nothing is sorted.
        QCOMPARE(QuerySerialPorts(), QStringLiteral("COM3,COM1,COM7,\"My Port\""));
    }

    void fillingLeavesNoSelectionAndNoEvent()
    {
        TComboBox box;
        box.setItems({"old"});
        // Gives the fill a selection to drop. The spy comes after it, so this change is not
        // counted.
        box.setItemIndex(0);
        QSignalSpy changes(&box, &TComboBox::OnChange);
        fillPortList(&box, QStringLiteral("COM3,\"My Port\",COM1"));
        QCOMPARE(box.Items(), (QStringList{"COM3", "My Port", "COM1"}));
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.currentText(), QString());
        QCOMPARE(changes.count(), 0);

        // An empty text must empty the list, not leave one blank item.
        fillPortList(&box, QString());
        QCOMPARE(box.count(), 0);
    }

    void sysfsListing()
    {
        // A fake class folder: entries are symlinks to device folders, as in sysfs.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        // Builds devices/<name>, with a driver link and a type file on request, and links it into
        // the class folder. A failing check inside returns from the lambda only.
        const auto device = [&](const QString &name, bool driver, const char *type) {
            const QString real = QStringLiteral("devices/") + name;
            QVERIFY(dir.mkpath(real + QStringLiteral("/device")));
            if (driver) {
                QVERIFY(dir.mkpath(QStringLiteral("drivers/") + name));
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("drivers/") + name),
                                    dir.filePath(real + QStringLiteral("/device/driver"))));
            }
            if (type) {
                QFile f(dir.filePath(real + QStringLiteral("/type")));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(type);
            }
            // Succeeds when the folder is already there, so each call can repeat it.
            QVERIFY(dir.mkpath(QStringLiteral("class")));
            QVERIFY(QFile::link(dir.filePath(real), dir.filePath(QStringLiteral("class/") + name)));
        };
        device(QStringLiteral("ttyUSB0"), true, nullptr);
        device(QStringLiteral("ttyS0"), true, "4\n");
        // Left out of the result although it has a driver, because its type reads 0; ttyS0 with
        // type 4 stays. A device without a type file needs only the driver, which tty1 lacks.
        device(QStringLiteral("ttyS1"), true, "0\n");
        device(QStringLiteral("tty1"), false, nullptr);
        device(QStringLiteral("ttyACM0"), true, nullptr);

        // The result holds the entry names behind /dev/, not paths inside the scanned folder.
        QStringList found = sysfsPortNames(dir.filePath(QStringLiteral("class")));
        // In the order the folder lists them; compare as sets, the order is the file system's.
        QStringList expected{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"};
        QCOMPARE(found.size(), expected.size());
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }

    void serialLinkListing()
    {
        // As udev keeps /dev/serial/by-id: links to devices; a dangling one is a device gone.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath("usb-FTDI_FT232R_A1-if00-port0");
        // The target only has to exist; /dev/null does on any Linux system.
        QVERIFY(QFile::link("/dev/null", good));
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("usb-gone-if00")));
        QFile plain(dir.filePath("not-a-link"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The path of the link itself comes back, not that of its target. The dangling link and
        // the plain file are left out.
        QCOMPARE(serialLinkNames(dir.path()), QStringList{good});
        // A folder that does not exist gives an empty list.
        QCOMPARE(serialLinkNames(dir.filePath("missing")), QStringList{});
    }
};

TETRALINE_TEST(TstPortQuery);
#include "tst_portquery.moc"
