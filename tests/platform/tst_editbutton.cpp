// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/editbutton.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Checks a control made of a line edit and one small button side by side: how the two share its
// width, how the colour is shown and which input counts as a click. The tests reach the parts
// through edit() and button() and compare them with the properties of the whole. Text passes in
// both directions between the control and its edit, while the colour is written to the control and
// read from the edit's palette and pixels.
class TstEditButton : public QObject
{
    Q_OBJECT
private slots:
    void laidOut()
    {
        TEditButton eb;
        eb.setGeometry(8, 24, 55, 23);
        QCOMPARE(eb.Text(), QString());
        QCOMPARE(eb.ButtonCaption(), QStringLiteral("..."));
        QCOMPARE(eb.ButtonWidth(), 23);
        QCOMPARE(eb.Color(), clWindow);
        // The system colour has its top bit set: 0x80000005 read as a signed 32-bit int is
        // -2147483643.
        QCOMPARE(eb.property("Color").toInt(), -2147483643);

        const auto buttons = eb.findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("..."));
        // The button keeps its width at the right edge and the edit gets the rest: 55 - 23 = 32.
        QCOMPARE(buttons.first()->geometry(), QRect(32, 0, 23, 23));
        QCOMPARE(eb.edit()->geometry(), QRect(0, 0, 32, 23));

        eb.setButtonWidth(30);
        // A new width moves the left edge at once: 55 - 30 = 25.
        QCOMPARE(buttons.first()->geometry(), QRect(25, 0, 30, 23));
    }

    void swatch_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QColor>("shown"); // invalid: the palette's Base

        QTest::newRow("window colour") << int(clWindow) << QColor();
        QTest::newRow("red") << int(clRed) << QColor(255, 0, 0);
        // Red is in the lowest byte: 0x00804020 gives red 0x20, green 0x40 and blue 0x80.
        QTest::newRow("0x00BBGGRR") << 0x00804020 << QColor(0x20, 0x40, 0x80);
        QTest::newRow("black") << int(clBlack) << QColor(0, 0, 0);
        QTest::newRow("default") << int(clDefault) << QColor();
    }
    void swatch()
    {
        QFETCH(int, color);
        QFETCH(QColor, shown);

        TEditButton eb;
        eb.resize(55, 23);
        // Read before any colour is written, so it is the untouched palette colour that the rows
        // with an invalid QColor expect.
        const QColor base = eb.palette().color(QPalette::Base);
        if (!shown.isValid())
            shown = base;
        // Away from the laid-out value and back, as a session restore would write it.
        eb.setColor(clLime);
        QVERIFY(eb.setProperty("Color", color));
        QCOMPARE(eb.Color(), color);
        QCOMPARE(eb.edit()->palette().color(QPalette::Base), shown);
        const QImage image = eb.edit()->grab().toImage();
        // The middle pixel shows that the colour is really painted, not just stored in the
        // palette.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), shown);
    }

    void onlyTheSmallButtonClicks()
    {
        QWidget window;
        auto *eb = new TEditButton(&window);
        eb->setGeometry(8, 24, 55, 23);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(eb, &TEditButton::OnButtonClick);

        QTest::mouseClick(eb->edit(), Qt::LeftButton);
        QTest::keyClick(eb->edit(), Qt::Key_Return);
        // Neither a click in the edit nor Return counts, and below, nor does a colour set by code.
        QCOMPARE(clicks.size(), 0);
        eb->setColor(clRed);
        QCOMPARE(clicks.size(), 0);

        QTest::mouseClick(eb->button(), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // The event names the whole control as sender, not the inner button.
        QCOMPARE(clicks.at(0).at(0).value<QObject *>(), eb);
        QTest::keyClick(eb->button(), Qt::Key_Space);
        QCOMPARE(clicks.size(), 2);
    }

    void textAndHint()
    {
        TEditButton eb;
        eb.setText(QStringLiteral("x"));
        QCOMPARE(eb.edit()->text(), QStringLiteral("x"));
        eb.edit()->setText(QStringLiteral("typed"));
        QCOMPARE(eb.property("Text").toString(), QStringLiteral("typed"));

        eb.setHint(QStringLiteral("colour"));
        QCOMPARE(eb.toolTip(), QString());
        eb.setShowHint(true);
        QCOMPARE(eb.toolTip(), QStringLiteral("colour"));
    }
};

TETRALINE_TEST(TstEditButton);
#include "tst_editbutton.moc"
