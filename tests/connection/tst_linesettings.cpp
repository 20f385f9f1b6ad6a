// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "connection/linesettings.h"
#include "platform/serial/lazserial.h"

#include <QTest>

// Pins the ordinals, display names and identifiers of the line-setting enums, and the start values
// and property list of TLazSerial. Two tests are tables: the _data slot fills the rows, and Qt
// Test then calls the slot of the same name once for each row. The other two look at the component
// or its meta-object directly, without opening a device.
class TstLineSettings : public QObject
{
    Q_OBJECT
private slots:
    void displayNames_data()
    {
        // The loop index is cast to the enum, so each list below has to stand in ordinal order:
        // TBaudRate(6) must give "9600". A value inserted or moved in the enum shifts the names
        // and fails the rows after it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const char *const bauds[] = {"110",    "300",    "600",    "1200",   "2400",   "4800",
                                     "9600",   "14400",  "19200",  "38400",  "56000",  "57600",
                                     "115200", "128000", "230400", "256000", "460800", "921600"};
        for (int i = 0; i < 18; ++i)
            QTest::addRow("baud %d", i)
                << BaudRateName(TBaudRate(i)) << QString::fromLatin1(bauds[i]);
        const char *const dataBits[] = {"8", "7", "6", "5"};
        for (int i = 0; i < 4; ++i)
            QTest::addRow("databits %d", i)
                << DataBitsName(TDataBits(i)) << QString::fromLatin1(dataBits[i]);
        const char *const parities[] = {"None", "Odd", "Even", "Mark", "Space"};
        for (int i = 0; i < 5; ++i)
            QTest::addRow("parity %d", i)
                << ParityName(TParity(i)) << QString::fromLatin1(parities[i]);
        const char *const stopBits[] = {"1", "1.5", "2"};
        for (int i = 0; i < 3; ++i)
            QTest::addRow("stopbits %d", i)
                << StopBitsName(TStopBits(i)) << QString::fromLatin1(stopBits[i]);
        // The displayed text is "HardWare" while the enum's identifier is fcHardware; both are
        // compared letter by letter, so neither can stand in for the other.
        const char *const flows[] = {"None", "Software", "HardWare"};
        for (int i = 0; i < 3; ++i)
            QTest::addRow("flow %d", i)
                << FlowControlName(TFlowControl(i)) << QString::fromLatin1(flows[i]);
    }
    void displayNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    void identifiersInOrdinalOrder_data()
    {
        // The size and the two end entries are compared, which catches a list that is reversed,
        // cut short or extended.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("baud") << enumIdentifiers<TBaudRate>() << 18 << "br___110"
                              << "br921600";
        QTest::newRow("databits") << enumIdentifiers<TDataBits>() << 4 << "db8bits"
                                  << "db5bits";
        QTest::newRow("parity") << enumIdentifiers<TParity>() << 5 << "pNone"
                                << "pSpace";
        QTest::newRow("stopbits") << enumIdentifiers<TStopBits>() << 3 << "sbOne"
                                  << "sbTwo";
        QTest::newRow("flow") << enumIdentifiers<TFlowControl>() << 3 << "fcNone"
                              << "fcHardware";
    }
    void identifiersInOrdinalOrder()
    {
        QFETCH(QStringList, items);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Comes first because a failed QCOMPARE leaves the function, and first() and last() must
        // not be called on an empty list.
        QCOMPARE(items.size(), count);
        QCOMPARE(items.first(), first);
        QCOMPARE(items.last(), last);
    }

    void componentDefaults()
    {
        // A fresh component holds ordinal 0 for each of the five settings and is not active.
        TLazSerial serial;
        QCOMPARE(serial.Device(), QStringLiteral("COM1"));
        QCOMPARE(serial.BaudRate(), LazSerial::br___110);
        QCOMPARE(serial.DataBits(), LazSerial::db8bits);
        QCOMPARE(serial.Parity(), LazSerial::pNone);
        QCOMPARE(serial.StopBits(), LazSerial::sbOne);
        QCOMPARE(serial.FlowControl(), LazSerial::fcNone);
        QCOMPARE(serial.Active(), false);
        QCOMPARE(serial.RcvLineCRLF(), false);
    }

    void publishedOrder()
    {
        // The session store and its files see the component's properties by these names.
        const QMetaObject *meta = &TLazSerial::staticMetaObject;
        // Starting at propertyOffset() leaves out inherited properties such as objectName. Qt
        // lists the rest in declaration order, so moving a property fails here just as renaming or
        // adding one does.
        QStringList names;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names << QLatin1String(meta->property(i).name());
        // The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(names, (QStringList{"Active", "BaudRate", "DataBits", "Parity", "FlowControl",
                                     "StopBits", "SynSer", "Device", "RcvLineCRLF", "BytesReceived",
                                     "BytesSent", "SendWithoutModemInputs", "DTR", "RTS",
                                     "ModemInputs", "LineErrors", "AutoReconnect"}));
    }
};

TETRALINE_TEST(TstLineSettings);
#include "tst_linesettings.moc"
