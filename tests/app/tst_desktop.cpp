// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/colours.h"
#include "app/uabout.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/eclink.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "session/inifile.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// One caption with the width it needs and the width its widget has, both in pixels. Collecting
// them first lets captionsFit report all cut captions in one failure.
struct Caption
{
    QString widget;
    QString text;
    int needed = 0;
    int available = 0;
};

// The width a control needs to show `text` whole where its style puts the text.
int neededWidth(QWidget *w, const QString &text)
{
    const QFontMetrics fm(w->font());
    // A group box title is given a space on either side and 8 pixels more.
    if (qobject_cast<QGroupBox *>(w))
        return fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(u' ') + 8;
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(check);
        // What the check box is wider than its contents area is taken by the indicator and its
        // spacing. If the box is 100 wide and the area 80, the text needs its own width plus 20.
        const QRect area = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
        return fm.horizontalAdvance(text) + check->width() - area.width();
    }
    if (qobject_cast<QPushButton *>(w))
        return fm.horizontalAdvance(text) + 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin);
    // Whatever is left is taken to be a label, and the cast is not checked. captions() passes only
    // the four kinds handled here; a new kind needs a branch of its own above.
    auto *label = qobject_cast<QLabel *>(w);
    return fm.horizontalAdvance(text) + 2 * label->margin() + 2 * label->frameWidth();
}

// Every caption laid out in `window`: check boxes, labels, buttons and group boxes.
QList<Caption> captions(QWidget *window)
{
    QList<Caption> result;
    const auto add = [&result](QWidget *w, const QString &text) {
        // Controls without text are left out, so they do not add to the number of captions that
        // captionsFit counts.
        if (!text.isEmpty())
            result.append({w->objectName(), text, neededWidth(w, text), w->width()});
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            add(w, check->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            add(w, group->title());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            add(w, button->text());
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            // Wrapped labels are skipped, since their text may be wider than the label. aboutBox
            // checks such a text by its height instead.
            add(w, label->text());
        }
    }
    return result;
}

// The accessible name of every control under `iface`: what takes the focus, and the tabs.
void controlNames(QAccessibleInterface *iface, QStringList &names, QStringList &unnamed)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        // Null for a child that is no widget, such as a single tab, which is why the conditions
        // below test it first.
        auto *w = qobject_cast<QWidget *>(child->object());
        // A selector's drop-down list is a window of its own, part of the selector.
        if (w && w->window() != qobject_cast<QWidget *>(iface->object())->window())
            continue;
        // What is hidden for good (the tab bars' unused scroll buttons) is no control; a tab
        // bar is spoken as its current tab, each tab is a control of its own.
        const bool control = child->role() == QAccessible::PageTab ||
                             (w && (w->focusPolicy() & Qt::TabFocus) && !w->isHidden() &&
                              child->role() != QAccessible::PageTabList);
        if (control) {
            const QString name = child->text(QAccessible::Name);
            if (name.isEmpty())
                unnamed << (w ? w->objectName() + " " + w->metaObject()->className()
                              : QStringLiteral("a tab"));
            else
                names << name;
        }
        // Goes below controls too, so the parts of a composite control are checked as well. The
        // children skipped above are not entered.
        controlNames(child, names, unnamed);
    }
}

QString nameOf(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The focus chain that Tab walks from `first` until it comes back there.
QList<QWidget *> tabChain(QWidget *first)
{
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget *> chain;
    // The first round must pass although the focus is on `first`; after that, coming back there
    // ends the walk. For three controls the chain is first, second, third. Losing the focus ends
    // it too, and the limit of 300 stops a loop that never includes `first` again.
    for (int i = 0; i < 300 && focused() && (i == 0 || focused() != first); ++i) {
        chain << focused();
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
    return chain;
}

// The share of an icon's visible pixels that stand out (contrast 3 or more) on `background`.
double standingOut(const QPixmap &icon, const QColor &background)
{
    // This format is not premultiplied, so alpha and colour can be read from a pixel
    // independently.
    const QImage own = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(own.size(), QImage::Format_ARGB32);
    shown.fill(background);
    // Drawn over the background, a half-transparent pixel is judged by the colour the user sees.
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the pixels are read.
    QPainter(&shown).drawImage(0, 0, own);
    int visible = 0;
    int standing = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            // Pixels less than about half opaque count as not visible and weigh on neither number.
            if (qAlpha(own.pixel(x, y)) < 128)
                continue;
            ++visible;
            if (contrastRatio(QColor(shown.pixel(x, y)), background) >= 3)
                ++standing;
        }
    }
    // An icon with no visible pixel gives 0 rather than a division by zero, and so counts as
    // faint. With 200 visible pixels of which 50 stand out, the share is 0.25.
    return visible == 0 ? 0 : double(standing) / visible;
}

} // namespace

// Checks how the two windows present themselves on a desktop: caption widths, names for assistive
// tools, the Tab order, colours on light and dark, and the window size. Each test starts the
// program anew through AppFixture, and those that need keyboard focus first wait until the main
// window is active.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void captionsFit();
    void aboutBox();
    void accessibleNames();
    void tabReachesEveryControlInOrder();
    void tabLeavesSendStrings();
    void questionMarkOpensAboutFromKeyboard();
    void iconsStandOutOnLightAndDark();
    void questionMarkReadableInDarkPalette();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
};

void TestDesktop::captionsFit()
{
    AppFixture app;
    // A missing font would fall back to a wider one.
    QCOMPARE(QFontInfo(FmMain->font()).family(), QStringLiteral("DejaVu Sans Condensed"));
    const QList<Caption> all = captions(FmMain) + captions(FmAbout);
    // An empty list would pass the check below, so this makes sure that the walk did find the
    // captions.
    QVERIFY(all.size() > 40);
    QStringList cut;
    for (const Caption &c : all) {
        if (c.needed > c.available)
            cut << c.widget + ": \"" + c.text + "\" needs " + QString::number(c.needed) +
                       " px of " + QString::number(c.available);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

void TestDesktop::aboutBox()
{
    AppFixture app;
    const Qt::WindowFlags flags = FmAbout->windowFlags();
    // The window type is a group of bits, and a dialog's value includes the plain window bit.
    // Masking and comparing the whole type tells a dialog from other windows, which testing one
    // flag would not.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    QCOMPARE(FmAbout->minimumSize(), FmAbout->maximumSize());
    // The word-wrapped text fits its laid-out box in the program's font.
    QVERIFY(FmAbout->Label1->heightForWidth(FmAbout->Label1->width()) <= FmAbout->Label1->height());
    // This text has to be changed together with the program's version.
    QCOMPARE(FmAbout->Label_Version->text(), QStringLiteral("Version 0.0.2.25"));
    // bottom() is the last row inside the label, hence the strict comparison: in a window 200 high
    // the rows run from 0 to 199.
    QVERIFY(FmAbout->Label_Version->geometry().bottom() < FmAbout->height());
    QVERIFY(!FmAbout->Label_Version->geometry().intersects(FmAbout->Button1->geometry()));
    QVERIFY(!FmAbout->Label_Version->geometry().intersects(FmAbout->ECLink1->geometry()));
    for (QWidget *window : {static_cast<QWidget *>(FmMain), static_cast<QWidget *>(FmAbout)})
        QVERIFY(!window->windowIcon().pixmap(32).isNull());
}

void TestDesktop::accessibleNames()
{
    AppFixture app;
    QStringList names;
    QStringList unnamed;
    controlNames(QAccessible::queryAccessibleInterface(FmMain), names, unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // As with the captions, this shows that the walk reached the controls, so that the empty lists
    // of unnamed and repeated names mean something.
    QVERIFY(names.size() > 80);
    QStringList repeated;
    for (const QString &name : names) {
        // Two controls with the same name cannot be told apart by ear. Each repeated name is
        // listed once, however often it occurs.
        if (names.count(name) > 1 && !repeated.contains(name))
            repeated << name;
    }
    QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(", ")));

    QCOMPARE(nameOf(con(ConnectionId::A).Baud), QStringLiteral("Con A baud rate"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(con(ConnectionId::A).Baud)->text(QAccessible::Value),
        QStringLiteral("br___110"));
    QCOMPARE(nameOf(con(ConnectionId::D).Port), QStringLiteral("Con D port"));
    QCOMPARE(nameOf(con(ConnectionId::B).Switch), QStringLiteral("Con B switch, off"));
    QCOMPARE(nameOf(con(ConnectionId::C).Term), QStringLiteral("Terminal C"));
    QCOMPARE(nameOf(FmMain->Mem_Messages), QStringLiteral("Message log"));
    QCOMPARE(nameOf(con(ConnectionId::A).SendMemo), QStringLiteral("Terminal A send strings"));
    QCOMPARE(nameOf(con(ConnectionId::B).BackgroundColour->button()),
             QStringLiteral("Choose Terminal B background colour"));
    // The name follows the switch, and a selector keeps its name whatever it shows.
    con(ConnectionId::B).Switch->setChecked(false);
    QCOMPARE(nameOf(con(ConnectionId::B).Switch), QStringLiteral("Con B switch, on"));
    con(ConnectionId::B).Switch->setChecked(true);
    // Choosing another item must change only the accessible value. The name says which setting
    // this is and stays as it was.
    con(ConnectionId::A).Baud->setItemIndex(12);
    QCOMPARE(nameOf(con(ConnectionId::A).Baud), QStringLiteral("Con A baud rate"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(con(ConnectionId::A).Baud)->text(QAccessible::Value),
        QStringLiteral("br115200"));
}

void TestDesktop::tabReachesEveryControlInOrder()
{
    AppFixture app;
    // Qt reports a focus widget only while one of the program's windows is active, so the walk
    // cannot start before this.
    FmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FmMain));
    const Connection &a = con(ConnectionId::A);
    const QList<QWidget *> chain = tabChain(a.Port);
    // Shows that the walk ended by coming round to its start, not by reaching its limit or losing
    // the focus.
    QCOMPARE(focused(), a.Port);

    // Expects in the chain whatever is visible, enabled and takes the focus by Tab. A widget with
    // a focus proxy hands the focus on and never holds it itself, and widgets in other windows
    // have their own chain.
    for (QWidget *w : FmMain->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && w->window() == FmMain)
            QVERIFY2(chain.contains(w), qPrintable(w->objectName() + " " + nameOf(w)));
    }
    // The open page's controls in their laid-out order (the send box is off while A is).
    const QList<QWidget *> page = {a.Port,     a.Baud, a.DataBits,     a.Parity,
                                   a.StopBits, a.Flow, a.SendInterval, a.Switch};
    // The chain starts at the port selector, so a control's index in it equals its place in this
    // list.
    for (int i = 0; i < page.size(); ++i)
        QCOMPARE(chain.indexOf(page[i]), i);
    // The send strings boxes A to D, one after another.
    const int memoA = chain.indexOf(a.SendMemo);
    // indexOf gives -1 for a missing box, which would spoil the positions worked out from it
    // below.
    QVERIFY(memoA > 0);
    // The value of the ConnectionId serves as the distance from box A, so A to D have to be
    // numbered 0 to 3. If A's box is at 20, D's must be at 23.
    for (ConnectionId id : AllConnections)
        QCOMPARE(chain.indexOf(con(id).SendMemo), memoA + static_cast<int>(id));
    QVERIFY(chain.contains(FmMain->Label10));

    // A terminal is a stop of its own, and Tab leaves it.
    FmMain->PageControl1->setActivePage(a.TermTab);
    const QList<QWidget *> terminalChain = tabChain(a.Term);
    // Had the terminal kept the Tab key, the focus would still be on it after the first press and
    // the chain would hold it alone.
    QVERIFY(terminalChain.size() > 1);
    QVERIFY(terminalChain.contains(a.Port));
}

void TestDesktop::tabLeavesSendStrings()
{
    AppFixture app;
    FmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FmMain));
    TMemo *memo = con(ConnectionId::B).SendMemo;
    // Taken before any key is pressed, as the text to compare with.
    const QStringList lines = memo->Lines();
    memo->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), memo);
    // The cursor goes to the very start so that the tab lands in front of the first line, where
    // the comparison below expects it.
    memo->moveCursor(QTextCursor::Start);

    // Ctrl+Tab types a tab character into the text; plain Tab and Shift+Tab move the focus and
    // leave the text alone.
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focused(), memo);
    QCOMPARE(memo->Lines().value(0), "\t" + lines.value(0));

    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(focused(), con(ConnectionId::C).SendMemo);
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), memo);
    // Still exactly one tab in front: going out and back has typed nothing.
    QCOMPARE(memo->Lines().value(0), "\t" + lines.value(0));
    QCOMPARE(memo->Lines().size(), lines.size());
}

void TestDesktop::questionMarkOpensAboutFromKeyboard()
{
    AppFixture app;
    FmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FmMain));
    // The question mark can take the focus only while its page is the one shown.
    FmMain->PageControl2->setActivePage(FmMain->sGeneral);
    FmMain->Label10->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), FmMain->Label10);
    bool shown = false;
    // Set up before the key press, because a modal dialog keeps the press from returning until it
    // is closed. The callback notes which window came up and closes it, which lets the test go on.
    testutils::whenModalShown([&shown](QWidget *modal) {
        shown = modal == FmAbout;
        FmAbout->close();
    });
    QTest::keyClick(FmMain->Label10, Qt::Key_Space);
    QVERIFY(shown);
    QVERIFY(!FmAbout->isVisible());
}

void TestDesktop::iconsStandOutOnLightAndDark()
{
    AppFixture app;
    const QColor light(0xef, 0xef, 0xef);
    const QColor dark(0x35, 0x35, 0x35);
    QStringList faint;
    // Only images 1 to 4 are judged. At least a quarter of each image's visible pixels must stand
    // out on both backgrounds, so an outline or one strong colour is enough.
    for (int i = 1; i <= 4; ++i) {
        for (const QColor &background : {light, dark}) {
            const double share = standingOut(FmMain->ImageList1->pixmap(i), background);
            if (share < 0.25)
                faint << QStringLiteral("image %1 on %2: %3")
                             .arg(i)
                             .arg(background.name())
                             .arg(share);
        }
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(", ")));
}

void TestDesktop::questionMarkReadableInDarkPalette()
{
    AppFixture app;
    TLabel *question = FmMain->Label10;
    // Reads the palette anew at each call, so it gives the colour after a palette change too.
    const auto text = [question] { return question->palette().color(QPalette::WindowText); };
    // The laid-out blue where it reads well.
    QCOMPARE(text(), QColor(Qt::blue));

    // The palette belongs to the whole application, so the old one is kept and put back at the
    // end.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    // Polled, since the label may take up the new palette only once events are handled. The
    // contrast is measured against the label's own background, not the colour set above.
    QTRY_VERIFY(contrastRatio(text(), question->palette().color(QPalette::Window)) >= 4.5);
    // Lightened for the dark background, the text must still be recognisably blue: plain white has
    // three equal parts and would fail.
    QVERIFY(text().blue() > text().red() && text().blue() > text().green());

    QApplication::setPalette(light);
    QTRY_COMPARE(text(), QColor(Qt::blue));
}

// Each row gives the size in the session file, a size to give the window while it runs, and the
// size expected in the file after closing. A default QSize is invalid and stands for no resizing.
void TestDesktop::windowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("resizedTo");
    QTest::addColumn<QSize>("saved");

    // The offscreen screen is 800 x 600.
    QTest::newRow("laid out") << QSize(655, 535) << QSize() << QSize(655, 535);
    // The window is made to fit while it is shown, but the stored size comes back out unchanged,
    // so a session made on a larger screen is not spoilt by a small one.
    QTest::newRow("too large, kept") << QSize(2000, 1500) << QSize() << QSize(2000, 1500);
    QTest::newRow("too high, kept") << QSize(700, 900) << QSize() << QSize(700, 900);
    QTest::newRow("too large, then resized")
        << QSize(2000, 1500) << QSize(640, 480) << QSize(640, 480);
}

void TestDesktop::windowFitsTheScreen()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, resizedTo);
    QFETCH(QSize, saved);

    const QTemporaryDir dir;
    const QString path = dir.filePath("session.ini");
    // The height comes first in the text, so it is also the first argument.
    QVERIFY(testutils::writeFile(path, QStringLiteral("[TApplication.FmMain]\nFmMain_Height=%1\n"
                                                      "FmMain_Width=%2\n")
                                           .arg(stored.height())
                                           .arg(stored.width())
                                           .toLatin1()));
    AppFixture app({}, path);
    QVERIFY(QTest::qWaitForWindowExposed(FmMain));
    const QRect available = FmMain->screen()->availableGeometry();
    // The frame is compared, not just the contents, so that the title bar and borders have to be
    // on the screen too.
    QTRY_VERIFY2(available.contains(FmMain->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(FmMain->frameGeometry().x())
                                .arg(FmMain->frameGeometry().y())
                                .arg(FmMain->frameGeometry().width())
                                .arg(FmMain->frameGeometry().height())));
    // The laid-out size fits, so it must be used as it is and centred. The 2 pixels allow for
    // rounding in the two centre points.
    if (stored == QSize(655, 535)) {
        QCOMPARE(FmMain->size(), stored);
        QVERIFY((FmMain->frameGeometry().center() - available.center()).manhattanLength() <= 2);
    }
    if (resizedTo.isValid())
        FmMain->resize(resizedTo);

    // With this attribute set, close() would delete the window, and FmMain would be left dangling
    // for the rest of the test.
    FmMain->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(FmMain->close());
    IniFile ini;
    // The file is loaded after closing the window, which is when the size has to have been
    // written.
    QCOMPARE(ini.load(path), IniFile::LoadResult::Loaded);
    QCOMPARE(ini.value(u"TApplication.FmMain", u"FmMain_Width"), QString::number(saved.width()));
    QCOMPARE(ini.value(u"TApplication.FmMain", u"FmMain_Height"), QString::number(saved.height()));
}

TETRALINE_TEST(TestDesktop);
#include "tst_desktop.moc"
