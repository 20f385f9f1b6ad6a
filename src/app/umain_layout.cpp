// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"

#include "app/capturemenu.h"
#include "app/colours.h"
#include "connection/linesettings.h"
#include "platform/serial/capture.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/colordialog.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/timer.h"
#include "session/inipropstorage.h"
#include "session/sessionproperties.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

namespace {

// The laid-out dock-handle colour of the terminal panels, as 0x00BBGGRR: a light magenta.
constexpr TColor kDockHandleColour = 0xFF80FF;

// Passes the parent to the constructor, so Qt's parent-child ownership frees the object and
// callers keep plain pointers. Parent is a template parameter so that T's constructor receives the
// exact parent type, be it the form, a panel or a page control.
template<typename T, typename Parent> T *make(Parent *parent, const QString &name)
{
    auto *obj = new T(parent);
    obj->setObjectName(name);
    return obj;
}

// Builds on make() and adds a fixed position, in pixels relative to the parent. Use it for
// controls that are not handed to setAlign.
template<typename T>
T *placed(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    T *w = make<T>(parent, name);
    w->setGeometry(left, top, width, height);
    return w;
}

// Joins the pieces without separators, so the underscores belong in the arguments: "ComBx_", A and
// "_Port" give "ComBx_A_Port". An empty suffix ends the name at the letter, as in "Serial_A".
QString named(const char *prefix, ConnectionId id, const char *suffix)
{
    return QLatin1String(prefix) + letterOf(id) + QLatin1String(suffix);
}

// Sets no size or position; each caller follows up with setAlign and, where the starting size
// matters, resize.
TPanel *panel(QWidget *parent, const QString &name, const QString &caption, bool raised)
{
    auto *p = make<TPanel>(parent, name);
    p->setCaption(caption);
    p->setBevelRaised(raised);
    return p;
}

// Returns the font by value, so a caller may change its copy. buildSettingsTab does this for the
// "?" label, replacing pitch, quality and character set without touching the terminals' font.
TFont courierNew(int height, TColor color)
{
    TFont f;
    f.Name = QStringLiteral("Courier New");
    f.setHeight(height);
    f.Color = color;
    f.Pitch = TFont::fpFixed;
    f.Quality = TFont::fqDraft;
    f.CharSet = TFont::ANSI_CHARSET;
    return f;
}

// What a screen reader calls a control of one Connection: "Con A baud rate".
QString spoken(const char *prefix, ConnectionId id, const char *what)
{
    // Adds the space after the letter but not the one before it, so the prefix must end in a
    // space: "Con " and "port" give "Con A port".
    return QLatin1String(prefix) + letterOf(id) + u' ' + QLatin1String(what);
}

// The edit field and its button are separate widgets to a screen reader, so both are named. The
// button's name gets "Choose " in front to tell the two apart.
void nameColourButton(TEditButton *button, const QString &what)
{
    button->edit()->setAccessibleName(what);
    button->button()->setAccessibleName(QStringLiteral("Choose ") + what);
}

// The "?" is the only way to the About box, so the keyboard opens it too.
class ActivateOnKey final : public QObject
{
public:
    // The label is both parent and target, so the filter is deleted with it and m_label cannot
    // dangle. Key presses go to the focused widget and a label takes no focus by default, hence
    // the focus policy.
    explicit ActivateOnKey(TLabel *label)
        : QObject(label)
        , m_label(label)
    {
        label->setFocusPolicy(Qt::StrongFocus);
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the keypad, so both are tested. Modifiers
        // are not looked at, so Ctrl+Space activates the label as well.
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Emits the label's own click signal with the label as sender, so whatever is connected to
        // a mouse click runs unchanged. Returning true then consumes the key, and the label does
        // not process it again.
        emit m_label->OnClick(m_label);
        return true;
    }

private:
    TLabel *m_label;
};

// A label as wide as its caption, as labels size themselves.
TLabel *label(QWidget *parent, const QString &name, int left, int top, const QString &caption)
{
    // The width starts at 0 because it is known only once the caption is set; sizeHint() then
    // supplies it while the height stays 15. The fit is made once, so a later change of caption or
    // font needs another resize.
    auto *l = placed<TLabel>(parent, name, left, top, 0, 15);
    l->setCaption(caption);
    l->resize(l->sizeHint().width(), l->height());
    return l;
}

TComboBox *selector(QWidget *parent, const QString &name, int left, int top, int width,
                    const QStringList &items, int index)
{
    // The items go in before the index, since the index refers to a position in that list. It
    // counts from zero: 3 with sendIntervals() selects "1000".
    auto *box = placed<TComboBox>(parent, name, left, top, width, 23);
    box->setItems(items);
    box->setItemIndex(index);
    return box;
}

// The width is given by the caller and not measured, so a longer caption needs a larger number at
// the call.
TCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption, int left, int top,
                    int width)
{
    auto *box = placed<TCheckBox>(parent, name, left, top, width, 19);
    box->setText(caption);
    return box;
}

// The pages' own laid-out positions: B's first four selectors and D's flow selector sit
// a pixel or two apart from the others.
struct SelectorTops
{
    // selectorTops() fills these by position, so changing the order of the fields would silently
    // move the selectors.
    int port, baud, dataBits, parity, stopBits, flow;
};

// A and C share the last row. B's port box starts at 5 instead of 7, and D differs only in its
// flow box, at 149 instead of 148.
SelectorTops selectorTops(ConnectionId id)
{
    if (id == ConnectionId::B)
        return {5, 34, 64, 92, 120, 148};
    if (id == ConnectionId::D)
        return {7, 35, 63, 91, 120, 149};
    return {7, 35, 63, 91, 120, 148};
}

// Built on the first call and shared afterwards. The values are milliseconds, and their order
// matters because buildAccordionPage picks the default by position: index 3 is "1000", the same as
// the timers' starting interval.
const QStringList &sendIntervals()
{
    static const QStringList items = {QStringLiteral("100"),  QStringLiteral("250"),
                                      QStringLiteral("500"),  QStringLiteral("1000"),
                                      QStringLiteral("2000"), QStringLiteral("3000"),
                                      QStringLiteral("4000"), QStringLiteral("5000")};
    return items;
}

} // namespace

// Builds from the outside in: shared images and connection ids first, then the left column, the
// right-hand area, and last the objects without a place on screen. The builders called from here
// use the containers and images made before them, so the order of these blocks matters.
void TFmMain::buildLayout()
{
    setObjectName(QStringLiteral("FmMain"));
    setCaption(QStringLiteral("Tetraline"));
    setWindowIcon(QIcon(QStringLiteral(":/tetraline.svg")));
    resize(655, 535);
    setColor(clNone);
    setKeyPreview(true);
    // Fills in the default list; a later call to the setter replaces it as a whole.
    setSessionProperties(defaultSessionProperties());

    // The order of these entries defines the numbers given to setImageIndex: 1 is plugged, 2
    // unplugged, 3 terminal and 4 settings. Removing the first entry would shift all of them.
    ImageList1 = make<TImageList>(this, QStringLiteral("ImageList1"));
    ImageList1->addSvg(QString());
    ImageList1->addSvg(QStringLiteral(":/plugged.svg"));
    ImageList1->addSvg(QStringLiteral(":/unplugged.svg"));
    ImageList1->addSvg(QStringLiteral(":/terminal.svg"));
    ImageList1->addSvg(QStringLiteral(":/settings.svg"));

    // The ids must be set before any builder runs, because the builders read c.id to form names,
    // captions and positions.
    for (ConnectionId id : AllConnections)
        m_connections[id].id = id;

    Panel2 = panel(this, QStringLiteral("Panel2"), QStringLiteral("Panel2"), false);
    // The minimum equals the starting width, so the column can be made wider but not narrower than
    // 150.
    Panel2->setMinimumWidth(150);
    Panel2->resize(150, height());
    setAlign(Panel2, TAlign::alLeft);

    ECAccordion_Container = make<TECAccordion>(Panel2, QStringLiteral("ECAccordion_Container"));
    ECAccordion_Container->resize(150, 352);
    ECAccordion_Container->setImages(ImageList1);
    ECAccordion_Container->setShowHint(true);
    ECAccordion_Container->setAutoFillBackground(true);
    setAlign(ECAccordion_Container, TAlign::alTop);
    for (Connection &c : m_connections)
        buildAccordionPage(c);
    ECAccordion_Container->setItemIndex(0);

    // Holds the addresses of the member pointers, so the loop can assign each one. Entry i must be
    // the panel numbered 12 + i, since the name is computed. The tops run from 392 for Panel12 to
    // 392 + 24 * 5 = 512 for Panel17, one pixel apart at a height of 23.
    TPanel **indicators[] = {&Panel12, &Panel13, &Panel14, &Panel15, &Panel16, &Panel17};
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("Panel") + QString::number(12 + i);
        TPanel *p = placed<TPanel>(Panel2, name, 8, 392 + 24 * i, 56, 23);
        p->setCaption(name);
        p->setColor(clDefault);
        p->hide();
        *indicators[i] = p;
    }

    Splitter1 = new TSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->resize(5, height());
    // The sign follows the side the resized panel is on: Panel2 lies left of its splitter and
    // grows as the splitter moves right. Panel1 lies below Splitter2 and grows as that one moves
    // up, so it gets -1.
    Splitter1->setControl(Panel2, +1);
    setAlign(Splitter1, TAlign::alLeft);

    Panel3 = panel(this, QStringLiteral("Panel3"), QStringLiteral("Panel3"), false);
    // Matches what is left of the form's 655 by 535 after the 150 wide column and the 5 wide
    // splitter: 655 - 150 - 5 = 500.
    Panel3->resize(500, 535);
    setAlign(Panel3, TAlign::alClient);

    Panel1 = panel(Panel3, QStringLiteral("Panel1"), QStringLiteral("Panel1"), false);
    Panel1->setMinimumHeight(50);
    Panel1->resize(500, 50);
    setAlign(Panel1, TAlign::alBottom);

    // Kept in a variable of the derived type because the capture is set through it; the member has
    // only the base type. The capture is owned by the form, not by the view.
    auto *log = make<MessageLogView>(Panel1, QStringLiteral("Mem_Messages"));
    log->setCapture(new FileCapture(false, this));
    log->capture()->setObjectName(QStringLiteral("Capture_Log"));
    Mem_Messages = log;
    // 16 shifted left by 20 is 16,777,216 bytes, or 16 MiB. The cast makes the shift 64-bit, so a
    // much larger limit would not overflow an int.
    Mem_Messages->setScrollbackBytes(qint64(16) << 20);
    Mem_Messages->setLines({QStringLiteral("Messages:")});
    Mem_Messages->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Mem_Messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Click focus keeps the log out of the Tab order while still letting the mouse select it.
    Mem_Messages->setFocusPolicy(Qt::ClickFocus);
    Mem_Messages->setAccessibleName(QStringLiteral("Message log"));
    setAlign(Mem_Messages, TAlign::alClient);

    Splitter2 = new TSplitter(Qt::Vertical, Panel3);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->resize(500, 5);
    Splitter2->setControl(Panel1, -1);
    setAlign(Splitter2, TAlign::alBottom);

    PageControl1 = make<TPageControl>(Panel3, QStringLiteral("PageControl1"));
    PageControl1->setImages(ImageList1);
    PageControl1->setAccessibleName(QStringLiteral("Terminals and settings"));
    setAlign(PageControl1, TAlign::alClient);
    // The terminal tabs are added first and take positions 0 to 3, which leaves 4 for Settings.
    for (Connection &c : m_connections)
        buildTerminalTab(c);
    buildSettingsTab();
    // Opens the window on the Settings tab. It has to come after all pages are added, because the
    // index refers to them.
    PageControl1->setTabIndex(4);

    // These have no place in the layout, so the form itself is their parent. The timer is left
    // disabled, and its 1000 ms equals the interval preselected in SendInterval.
    for (ConnectionId id : AllConnections) {
        Connection &c = m_connections[id];
        c.Serial = make<TLazSerial>(this, named("Serial_", id, ""));
        c.Timer = make<TTimer>(this, named("Timer_", id, ""));
        c.Timer->setEnabled(false);
        c.Timer->setInterval(1000);
    }

    IniPropStorage1 = new TIniPropStorage(this);
    IniPropStorage1->setObjectName(QStringLiteral("IniPropStorage1"));
    ColorDialog1 = make<TColorDialog>(this, QStringLiteral("ColorDialog1"));
}

// Creates the accordion item for one connection and stores every control in c, where the rest of
// the form finds them. Positions are relative to the item: selectors fill a column from 8 to 96,
// and the switch and line-status boxes start at 104. The lowest control ends at 208 + 23 = 231,
// within the preferred height of 250.
void TFmMain::buildAccordionPage(Connection &c)
{
    const ConnectionId id = c.id;
    c.Accord = ECAccordion_Container->AddItem(named("Accord_", id, ""));
    c.Accord->setCaption(conName(id));
    // Only describes the shortcut and binds no key, so the text has to be kept in step with the
    // key handling by hand.
    c.Accord->setHint(QStringLiteral("Shift + ") + letterOf(id) +
                      QStringLiteral(" to open this item"));
    // Index 2 is the unplugged picture from ImageList1; no port has been opened at this stage.
    c.Accord->setImageIndex(2);
    c.Accord->setPreferredHeight(250);

    QWidget *page = c.Accord;
    const SelectorTops top = selectorTops(id);
    // Left without items, unlike the other boxes, whose choices come from enum names or a fixed
    // table.
    c.Port = placed<TComboBox>(page, named("ComBx_", id, "_Port"), 8, top.port, 88, 23);
    // Index 0 preselects whatever name enumIdentifiers() returns first, so the default depends on
    // that order. The same holds for the four boxes below.
    c.Baud = selector(page, named("ComBx_", id, "_Baud"), 8, top.baud, 88,
                      enumIdentifiers<TBaudRate>(), 0);
    c.Baud->setMaxVisibleItems(18);
    c.Baud->setAutoComplete(id == ConnectionId::A);
    c.DataBits = selector(page, named("ComBx_", id, "_DataBits"), 8, top.dataBits, 88,
                          enumIdentifiers<TDataBits>(), 0);
    c.Parity = selector(page, named("ComBx_", id, "_Parity"), 8, top.parity, 88,
                        enumIdentifiers<TParity>(), 0);
    c.StopBits = selector(page, named("ComBx_", id, "_StopBits"), 8, top.stopBits, 88,
                          enumIdentifiers<TStopBits>(), 0);
    c.Flow = selector(page, named("ComBx_", id, "_Flow"), 8, top.flow, 88,
                      enumIdentifiers<TFlowControl>(), 0);
    c.Port->setAccessibleName(spoken("Con ", id, "port"));
    c.Baud->setAccessibleName(spoken("Con ", id, "baud rate"));
    c.DataBits->setAccessibleName(spoken("Con ", id, "data bits"));
    c.Parity->setAccessibleName(spoken("Con ", id, "parity"));
    c.StopBits->setAccessibleName(spoken("Con ", id, "stop bits"));
    c.Flow->setAccessibleName(spoken("Con ", id, "flow control"));

    c.SendStrings = checkBox(page, named("ChkBx_", id, "_Send_Strings"),
                             QStringLiteral("Send Strings (ms)"), 8, 184, 112);
    c.SendStrings->setEnabled(false);
    c.SendStrings->setAccessibleName(spoken("Con ", id, "periodic sending"));
    c.SendInterval =
        selector(page, named("ComBx_", id, "_Send_Strings"), 8, 208, 84, sendIntervals(), 3);
    c.SendInterval->setAccessibleName(spoken("Con ", id, "send interval (ms)"));

    // Starts checked, together with the unplugged picture, and green is set for the unchecked
    // groove. Do not read checked as meaning connected.
    c.Switch = placed<TECSwitch>(page, named("ECS_", id, ""), 104, 8, 28, 64);
    c.Switch->setChecked(true);
    c.Switch->setGrooveUncheckedClr(clGreen);
    c.Switch->setHint(QStringLiteral("Ctrl + ") + letterOf(id) + QStringLiteral(" toggles switch"));
    c.Switch->setShowHint(true);
    c.Switch->setAccessibleLabel(spoken("Con ", id, "switch"));

    c.CTS = checkBox(page, named("ChkBx_", id, "_CTS"), QStringLiteral("CTS"), 104, 103, 41);
    c.CTS->hide();
    c.CTS->setAccessibleName(spoken("Con ", id, "CTS"));
    c.DSR = checkBox(page, named("ChkBx_", id, "_DSR"), QStringLiteral("DSR"), 104, 127, 41);
    c.DSR->hide();
    c.DSR->setAccessibleName(spoken("Con ", id, "DSR"));
}

// Nests four levels, each filling the one above: tab, dock site, draggable panel, terminal.
// Because the terminal is a child of the panel, it travels along when the panel is dragged away,
// and the dock site's caption "Click to dock terminal" can then show.
void TFmMain::buildTerminalTab(Connection &c)
{
    const ConnectionId id = c.id;
    // Both tables are indexed by the connection id, so its values must run from 0 to 3 in letter
    // order. The numbers follow no formula: A has site 4 and panel 5, but C has site 9 and panel
    // 8.
    static const char *const dockSites[] = {"Panel4", "Panel6", "Panel9", "Panel11"};
    static const char *const termPanels[] = {"Panel5", "Panel7", "Panel8", "Panel10"};
    const auto index = static_cast<size_t>(id);

    c.TermTab = make<TTabSheet>(PageControl1, named("Term_", id, ""));
    // The fourth tab has always read "Term 4".
    c.TermTab->setCaption(id == ConnectionId::D ? QStringLiteral("Term 4")
                                                : QStringLiteral("Term ") + letterOf(id));
    c.TermTab->setImageIndex(3);
    // The index counts from zero and the function keys from one, so A shows F1 and D shows F4. F5
    // is left for Settings.
    c.TermTab->setHint(QStringLiteral("F") + QString::number(index + 1) +
                       QStringLiteral(" to show this tab"));
    c.TermTab->setShowHint(true);
    PageControl1->addPage(c.TermTab);

    c.DockSite = panel(c.TermTab, QLatin1String(dockSites[index]),
                       QStringLiteral("Click to dock terminal"), id != ConnectionId::A);
    c.DockSite->setDockSite(true);
    setAlign(c.DockSite, TAlign::alClient);

    c.TermPanel = panel(c.DockSite, QLatin1String(termPanels[index]),
                        QStringLiteral("Terminal ") + letterOf(id), true);
    c.TermPanel->setColor(kDockHandleColour);
    c.TermPanel->setCursor(Qt::DragMoveCursor);
    c.TermPanel->setDragDock(true);
    setAlign(c.TermPanel, TAlign::alClient);

    c.Term = make<TTextView>(c.TermPanel, named("Mem_Term_", id, ""));
    // Owned by the form rather than by the terminal, and created with true where the message log's
    // capture gets false.
    c.Capture = new FileCapture(true, this);
    c.Capture->setObjectName(named("Capture_", id, ""));
    c.Term->setColor(clNavy);
    c.Term->setFont(courierNew(-13, clYellow));
    c.Term->setAccessibleName(QStringLiteral("Terminal ") + letterOf(id));
    setAlign(c.Term, TAlign::alClient);
    // The strip above the memo is the handle the user drags.
    c.TermPanel->layout()->setContentsMargins(0, 5, 0, 0);
}

// Stacks four send groups of 70 pixels at the top, 280 in all, and gives the remaining height to
// PageControl2. That control receives one page per connection and then the General page.
void TFmMain::buildSettingsTab()
{
    Settings = make<TTabSheet>(PageControl1, QStringLiteral("Settings"));
    Settings->setCaption(QStringLiteral("Settings"));
    Settings->setImageIndex(4);
    Settings->setHint(QStringLiteral("F5 to show this tab"));
    Settings->setShowHint(false);
    PageControl1->addPage(Settings);

    // Indexed by connection id. The numbers are not in letter order: B is GroupBox4 and D is
    // GroupBox2, so a group's number does not give its connection.
    static const char *const groupBoxes[] = {"GroupBox1", "GroupBox4", "GroupBox3", "GroupBox2"};
    for (Connection &c : m_connections) {
        const ConnectionId id = c.id;
        c.SendGroup = make<TGroupBox>(Settings, QLatin1String(groupBoxes[static_cast<int>(id)]));
        c.SendGroup->setTitle(QStringLiteral("Terminal ") + letterOf(id) +
                              QStringLiteral(" - Send Strings"));
        c.SendGroup->resize(500, 70);
        setAlign(c.SendGroup, TAlign::alTop);

        c.SendMemo = make<TMemo>(c.SendGroup, named("Mem_", id, "_Send_Strings"));
        c.SendMemo->setFrameShape(QFrame::NoFrame);
        c.SendMemo->setFont(courierNew(-13, clBlack));
        c.SendMemo->setAccessibleName(spoken("Terminal ", id, "send strings"));
        c.SendMemo->setColor(clWindow);
        // With wrapping off, each row on screen is one line of the text. Both scroll bars are off
        // too, so a line wider than the box gives no visible sign that it continues.
        c.SendMemo->setWordWrap(false);
        c.SendMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        c.SendMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A starts with a single line, an NMEA GGA sentence split over two literals that the
        // compiler joins. The others start with two separate lines.
        c.SendMemo->setLines(id == ConnectionId::A
                                 ? QStringList{QStringLiteral(
                                       "$GNGGA,010012.00,0414.491552,N,00816.058234,E,2,19,0.6,"
                                       "43.208,M,0.0,M,5.0,0525*51")}
                                 : QStringList{QStringLiteral("This is a line of text"),
                                               QStringLiteral("and another line")});
        setAlign(c.SendMemo, TAlign::alClient);
    }

    PageControl2 = make<TPageControl>(Settings, QStringLiteral("PageControl2"));
    PageControl2->setImages(ImageList1);
    PageControl2->setAccessibleName(QStringLiteral("Terminal settings"));
    PageControl2->resize(500, 172);
    setAlign(PageControl2, TAlign::alClient);
    // These pages take positions 0 to 3 of PageControl2, so General, added next, becomes 4 and is
    // the one selected at the end.
    for (Connection &c : m_connections)
        buildSettingsSubTab(c);

    sGeneral = make<TTabSheet>(PageControl2, QStringLiteral("sGeneral"));
    sGeneral->setCaption(QStringLiteral("General"));
    sGeneral->setImageIndex(4);
    PageControl2->addPage(sGeneral);
    Label9 = label(sGeneral, QStringLiteral("Label9"), 8, 7, QStringLiteral("Dock handle colour:"));
    Ed_But_Drag_Drop_Colour =
        placed<TEditButton>(sGeneral, QStringLiteral("Ed_But_Drag_Drop_Colour"), 8, 24, 55, 23);
    nameColourButton(Ed_But_Drag_Drop_Colour, QStringLiteral("Dock handle colour"));
    Label10 = placed<TLabel>(sGeneral, QStringLiteral("Label10"), 16, 64, 16, 24);
    Label10->setCaption(QStringLiteral("?"));
    // Starts from the terminal font and then overrides what does not suit a single large bold
    // character.
    TFont question = courierNew(-21, clBlue);
    question.Pitch = TFont::fpDefault;
    question.Quality = TFont::fqDefault;
    question.CharSet = TFont::DEFAULT_CHARSET;
    question.Style = TFont::fsBold;
    Label10->setFont(question);
    Label10->setAccessibleName(QStringLiteral("About Tetraline"));
    keepTextReadable(Label10);
    // The pointer is not kept because the label owns the filter.
    new ActivateOnKey(Label10);
    Button1 = placed<TButton>(sGeneral, QStringLiteral("Button1"), 120, 80, 75, 25);
    Button1->setText(QStringLiteral("Button1"));
    Button1->hide();

    PageControl2->setTabIndex(4);
}

// Builds one connection's page inside PageControl2, which must already exist. Colour choices are
// on the left at 8, check boxes on the right at 96 and 24 pixels apart.
void TFmMain::buildSettingsSubTab(Connection &c)
{
    const ConnectionId id = c.id;
    const auto n = static_cast<int>(id);
    c.SettingsTab = make<TTabSheet>(PageControl2, named("sTerm_", id, ""));
    c.SettingsTab->setCaption(QStringLiteral("Term ") + letterOf(id));
    c.SettingsTab->setImageIndex(4);
    PageControl2->addPage(c.SettingsTab);
    // The captions "Term A" to "Term C" also appear on the outer tabs, so a screen reader is given
    // "Term A settings" instead. This must follow addPage, because indexOf() returns -1 for a page
    // not yet added.
    PageControl2->tabBar()->setAccessibleTabName(PageControl2->indexOf(c.SettingsTab),
                                                 spoken("Term ", id, "settings"));

    QWidget *page = c.SettingsTab;
    // Each page uses two label numbers, 2n + 1 and 2n + 2. For C, n is 2, which gives Label5 and
    // Label6; D ends at Label8, and the General page continues with Label9.
    c.BackgroundLabel = label(page, QStringLiteral("Label") + QString::number(2 * n + 1), 8, 8,
                              QStringLiteral("Background Colour:"));
    c.BackgroundColour =
        placed<TEditButton>(page, named("Ed_But_Term", id, "_Colour"), 8, 24, 55, 23);
    c.TextLabel = label(page, QStringLiteral("Label") + QString::number(2 * n + 2), 8, 56,
                        QStringLiteral("Text Colour:"));
    c.TextColour =
        placed<TEditButton>(page, named("Ed_But_Term", id, "_TextColour"), 8, 72, 55, 23);
    nameColourButton(c.BackgroundColour, spoken("Terminal ", id, "background colour"));
    nameColourButton(c.TextColour, spoken("Terminal ", id, "text colour"));

    // This name has "Term" before the letter, as in "ChkBx_TermA_Remove_CRLF", while the three
    // boxes below do not, as in "ChkBx_A_Echo_Send_Strings". Code that looks controls up by name
    // must respect the difference.
    c.RemoveCRLF = checkBox(page, named("ChkBx_Term", id, "_Remove_CRLF"),
                            QStringLiteral("Remove CRLF (or LFCR)"), 96, 24, 145);
    c.RemoveCRLF->setHint(QStringLiteral("Remove carriage return line feed (#13, #10)\r\n"
                                         "characters if these are sent with the string."));
    c.RemoveCRLF->setShowHint(true);
    c.RemoveCRLF->setAccessibleName(spoken("Terminal ", id, "remove CRLF (or LFCR)"));
    c.TimeStampSent = checkBox(page, named("ChkBx_", id, "_Add_TimeStamp_to_SStrings"),
                               QStringLiteral("Add time stamp to send strings"), 96, 48, 185);
    c.TimeStampSent->setAccessibleName(spoken("Terminal ", id, "add time stamp to send strings"));
    c.EchoSent = checkBox(page, named("ChkBx_", id, "_Echo_Send_Strings"),
                          QStringLiteral("Echo send strings to local terminal"), 96, 72, 201);
    c.EchoSent->setAccessibleName(spoken("Terminal ", id, "echo send strings to local terminal"));
    // Differs from the name of the sent-strings box by a single letter, RStrings against SStrings,
    // so the two are easy to mix up.
    c.TimeStampReceived =
        checkBox(page, named("ChkBx_", id, "_Add_TimeStamp_to_RStrings"),
                 QStringLiteral("Add time stamp to receive strings"), 96, 96, 197);
    c.TimeStampReceived->setAccessibleName(
        spoken("Terminal ", id, "add time stamp to receive strings"));
}
