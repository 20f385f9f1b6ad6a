// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/ecaccordion.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The container as the main window lays it out: four pages of 250 in 150 x 352.
struct Fixture
{
    // Must stay ahead of accordion, which is created with this window as its parent. The window
    // owns the whole tree; the lists below only point into it.
    QWidget window;
    TECAccordion *accordion = new TECAccordion(&window);
    QList<TAccordionItem *> pages;
    QList<QComboBox *> selectors;

    Fixture()
    {
        // One open page of 250 leaves 352 - 250 = 102 pixels for the four headers, so each may be
        // 25 high at most.
        accordion->setGeometry(0, 0, 150, 352);
        for (const QChar letter : {u'A', u'B', u'C', u'D'}) {
            TAccordionItem *page = accordion->AddItem(QStringLiteral("Accord_") + letter);
            page->setCaption(QStringLiteral("Con ") + letter);
            page->setHint(QStringLiteral("Shift + ") + letter +
                          QStringLiteral(" to open this item"));
            auto *selector = new QComboBox(page);
            selector->setGeometry(8, 7, 88, 23);
            pages.append(page);
            selectors.append(selector);
        }
        // Tests start with the first page open unless they set another index.
        accordion->setItemIndex(0);
        window.resize(150, 352);
    }

    // Needed where a test works with real visibility or key presses. The others do without it and
    // ask isVisibleTo().
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    int openPages() const
    {
        int n = 0;
        // Asks whether the page would show if the accordion did, so the count also holds in a
        // window that was never shown.
        for (TAccordionItem *page : pages)
            n += page->isVisibleTo(accordion) ? 1 : 0;
        return n;
    }
};

// The next widget that Tab would reach, as the focus chain orders them.
QWidget *nextTabStop(QWidget *w)
{
    // Steps on at least once, then past widgets that Tab does not stop at and those on closed
    // pages. The chain is a ring, so the window must hold at least one tab stop for the loop to
    // end.
    do {
        w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()));
    return w;
}

bool containsColour(const QImage &image, QRgb rgb)
{
    return testutils::countPixels(image, rgb) > 0;
}

} // namespace

// Headers and pages share one index, and ItemIndex() names the open page or is -1 when none is.
// Clicks, keys and setItemIndex() all change that index, and at most one page is open at a time.
// The tests check the visible pages, header fonts, geometry and focus order that follow from it.
class TstECAccordion : public QObject
{
    Q_OBJECT
private slots:
    void itemIndex_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("result");

        QTest::newRow("open another") << 0 << 2 << 2;
        QTest::newRow("open the open one") << 1 << 1 << 1;
        QTest::newRow("close all") << 0 << -1 << -1;
        QTest::newRow("from none to the last") << -1 << 3 << 3;
        QTest::newRow("none stays none") << -1 << -1 << -1;
        // The pages are 0 to 3, so 4 is ignored and page 0 stays open.
        QTest::newRow("one past the end") << 0 << 4 << 0;
        QTest::newRow("far past the end") << 2 << 99 << 2;
        // Only -1 closes all pages; other negative values are ignored like those past the end.
        QTest::newRow("below -1") << 3 << -2 << 3;
        QTest::newRow("below -1 while none open") << -1 << -5 << -1;
    }
    void itemIndex()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, result);

        Fixture f;
        // Set before the spy exists, so that only the change under test is counted.
        f.accordion->setItemIndex(from);
        QSignalSpy changed(f.accordion, &TECAccordion::ItemIndexChanged);

        // Goes through the Qt property by name. setProperty() returns true only for a declared
        // property, so this checks the declaration as well.
        QVERIFY(f.accordion->setProperty("ItemIndex", to));
        QCOMPARE(f.accordion->ItemIndex(), result);
        // The signal comes only when the index really changes; an ignored value or the same one
        // again sends nothing.
        QCOMPARE(changed.size(), result == from ? 0 : 1);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(f.pages.at(i)->isVisibleTo(f.accordion), i == result);
            // Bold type marks the header of the open page.
            QCOMPARE(f.accordion->header(i)->font().bold(), i == result);
        }
    }

    void headerClicks()
    {
        Fixture f;
        QVERIFY(f.show());
        const auto click = [&](int i) {
            QTest::mouseClick(f.accordion->header(i), Qt::LeftButton);
        };

        click(0); // the open page closes: none is open
        QCOMPARE(f.accordion->ItemIndex(), -1);
        QCOMPARE(f.openPages(), 0);
        click(2);
        QCOMPARE(f.accordion->ItemIndex(), 2);
        click(1); // opening one closes the other
        QCOMPARE(f.accordion->ItemIndex(), 1);
        QCOMPARE(f.openPages(), 1);
        QVERIFY(f.pages.at(1)->isVisible());
        click(1);
        QCOMPARE(f.accordion->ItemIndex(), -1);
    }

    void layoutFitsContainer_data()
    {
        QTest::addColumn<int>("open");
        QTest::newRow("first open") << 0;
        QTest::newRow("last open") << 3;
        QTest::newRow("none open") << -1;
    }
    void layoutFitsContainer()
    {
        QFETCH(int, open);
        Fixture f;
        f.accordion->setItemIndex(open);

        // Holds the top expected for the next piece, so any gap or overlap between headers and
        // page shows up as a mismatch.
        int y = 0;
        for (int i = 0; i < 4; ++i) {
            const QRect header = f.accordion->header(i)->geometry();
            QCOMPARE(header.top(), y);
            QCOMPARE(header.width(), 150);
            QVERIFY(header.height() >= 20);
            // QRect::bottom() is the last row inside the rectangle, so the next piece starts one
            // below it.
            y = header.bottom() + 1;
            if (i == open) {
                const QRect content = f.pages.at(i)->geometry();
                QCOMPARE(content.top(), y);
                QCOMPARE(content.height(), 250);
                QCOMPARE(content.width(), 150);
                y = content.bottom() + 1;
            }
        }
        QVERIFY(y <= 352);
        // The laid-out child keeps its place inside its page.
        QCOMPARE(f.selectors.at(0)->geometry(), QRect(8, 7, 88, 23));
    }

    void pageShrinksWhenRoomIsShort()
    {
        Fixture f;
        QVERIFY(f.show());
        // 152 pixels less than in the fixture, so headers and a full page no longer fit together.
        f.accordion->setGeometry(0, 0, 150, 200);
        f.accordion->setItemIndex(1);
        const QRect last = f.accordion->header(3)->geometry();
        // The last header still ends on the bottom row, 200 - 1 = 199: the page gives up height,
        // and no header is pushed out.
        QCOMPARE(last.bottom(), 199);
        QVERIFY(f.pages.at(1)->height() < 250);
        f.accordion->setGeometry(0, 0, 150, 20); // no room at all: no negative heights
        QCOMPARE(f.pages.at(1)->height(), 0);
    }

    void keyboard()
    {
        Fixture f;
        QVERIFY(f.show());
        QAbstractButton *headerB = f.accordion->header(1);

        // Page 0 is open at first, so this key opens page 1; the next two close it and open it
        // again.
        QTest::keyClick(headerB, Qt::Key_Space);
        QCOMPARE(f.accordion->ItemIndex(), 1);
        QTest::keyClick(headerB, Qt::Key_Return);
        QCOMPARE(f.accordion->ItemIndex(), -1);
        // Enter on the keypad carries a modifier of its own, which must not keep it from working
        // as Return does.
        QTest::keyClick(headerB, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.accordion->ItemIndex(), 1);
        // With Shift or Ctrl held, the keys leave page 1 open.
        QTest::keyClick(headerB, Qt::Key_Space, Qt::ShiftModifier);
        QTest::keyClick(headerB, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.accordion->ItemIndex(), 1);

        QCOMPARE(headerB->focusPolicy(), Qt::StrongFocus);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(headerB);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Con B"));
        // The interface was fetched before this change, so the name must follow the caption and
        // not be a copy from earlier.
        f.pages.at(1)->setCaption(QStringLiteral("Con B - COM3"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Con B - COM3"));
    }

    void tabOrderRunsHeaderThenPage()
    {
        Fixture f;
        f.accordion->setItemIndex(1);
        // Each header comes before its own page's controls; a closed page is skipped.
        QList<QWidget *> order;
        QWidget *w = f.accordion->header(0);
        // Takes six stops, starting with the first header itself. The sixth is that header again,
        // which shows that the ring closes after the last one.
        for (int i = 0; i < 6; ++i, w = nextTabStop(w))
            order.append(w);
        const QList<QWidget *> expected{f.accordion->header(0), f.accordion->header(1),
                                        f.selectors.at(1),      f.accordion->header(2),
                                        f.accordion->header(3), f.accordion->header(0)};
        QCOMPARE(order, expected);
    }

    void tabOrderOfAPageBuiltBeforeItIsAdded()
    {
        Fixture f;
        // Here the page and its selector exist before the accordion makes a header for them, so
        // they join the focus chain first. addItem() must still put the header in front.
        auto *page = new TAccordionItem(f.accordion);
        auto *selector = new QComboBox(page);
        f.accordion->addItem(page);
        // The fixture already has pages 0 to 3, so the new one is 4. It must be open for its
        // selector to be a tab stop.
        f.accordion->setItemIndex(4);
        QWidget *header = f.accordion->header(4);
        QCOMPARE(nextTabStop(f.accordion->header(3)), header);
        QWidget *w = nextTabStop(header);
        QCOMPARE(w, selector);
    }

    void pictureFromImageList_data()
    {
        QTest::addColumn<int>("imageIndex");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("blue");

        QTest::newRow("index 1") << 1 << true << false;
        QTest::newRow("index 2") << 2 << false << true;
        QTest::newRow("none") << -1 << false << false;
        // The list below has the indexes 0 to 2, so 5 finds no picture and nothing is drawn.
        QTest::newRow("past the list") << 5 << false << false;
    }
    void pictureFromImageList()
    {
        QFETCH(int, imageIndex);
        QFETCH(bool, red);
        QFETCH(bool, blue);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Writes a 16 x 16 square of one colour and returns its path, or an empty string if the
        // file cannot be created.
        const auto square = [&](const char *name, const char *fill) {
            const QString path = dir.filePath(QLatin1String(name));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return QString();
            file.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' "
                                  "height='16'><rect width='16' height='16' fill='") +
                       fill + "'/></svg>");
            return path;
        };
        // Declared before the fixture, so it outlives the accordion that is given its address.
        TImageList images;
        // Takes index 0 with an entry that has no file, which puts red at 1 and blue at 2.
        images.addSvg(QString());
        images.addSvg(square("red.svg", "#ff0000"));
        images.addSvg(square("blue.svg", "#0000ff"));

        Fixture f;
        f.accordion->setImages(&images);
        // Shows red before the blue row and blue before the others, so a header that kept its old
        // picture would fail.
        f.pages.at(2)->setImageIndex(2 == imageIndex ? 1 : 2); // something else first
        f.pages.at(2)->setImageIndex(imageIndex);
        const QImage header = f.accordion->header(2)->grab().toImage();
        QCOMPARE(containsColour(header, qRgb(255, 0, 0)), red);
        QCOMPARE(containsColour(header, qRgb(0, 0, 255)), blue);
    }

    void hints()
    {
        Fixture f;
        QAbstractButton *headerA = f.accordion->header(0);
        // The hint is set but stays off the header until ShowHint is on.
        QCOMPARE(headerA->toolTip(), QString());
        f.accordion->setShowHint(true);
        QCOMPARE(headerA->toolTip(), QStringLiteral("Shift + A to open this item"));
        // Changed while hints are shown, so the tool tip has to follow at once.
        f.pages.at(0)->setHint(QStringLiteral("other"));
        QCOMPARE(headerA->toolTip(), QStringLiteral("other"));
        f.accordion->setShowHint(false);
        QCOMPARE(headerA->toolTip(), QString());
    }

    void pageDestroyed()
    {
        Fixture f;
        f.accordion->setItemIndex(2);
        // The list f.pages keeps its four pointers, so entry 1 must not be used from here on, nor
        // openPages(), which visits them all.
        delete f.pages.at(1); // before the open page: the same page stays open
        QCOMPARE(f.accordion->count(), 3);
        // The open page moved down from 2 to 1, and its header moved with it.
        QCOMPARE(f.accordion->ItemIndex(), 1);
        QCOMPARE(f.accordion->Items().at(1), f.pages.at(2));
        QCOMPARE(f.accordion->header(1)->accessibleName(), QStringLiteral("Con C"));

        delete f.pages.at(2); // the open page itself
        // No neighbour is opened in place of the deleted page.
        QCOMPARE(f.accordion->ItemIndex(), -1);
        QCOMPARE(f.accordion->count(), 2);
        // Pages A and D remain, so header 1 now belongs to D. The click must use its present
        // place, not the 3 it was created with.
        QTest::mouseClick(f.accordion->header(1), Qt::LeftButton);
        QCOMPARE(f.accordion->ItemIndex(), 1);
        QCOMPARE(f.accordion->Items().at(1), f.pages.at(3));
    }
};

TETRALINE_TEST(TstECAccordion);
#include "tst_ecaccordion.moc"
