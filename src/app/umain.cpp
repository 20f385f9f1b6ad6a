// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"

#include "app/capturemenu.h"
#include "app/colours.h"
#include "app/keys.h"
#include "app/linecontrol.h"
#include "app/tools.h"
#include "app/uabout.h"
#include "app/version.h"
#include "connection/parameters.h"
#include "connection/portquery.h"
#include "connection/portselect.h"
#include "connection/switching.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/colordialog.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/timer.h"
#include "session/inipropstorage.h"
#include "traffic/receive.h"
#include "traffic/sending.h"
#include "traffic/status.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

// Runs the main window and joins its four Connections to the code that does the work. The
// constructor builds the widgets, binds their signals, adds the tools and then restores the
// session. From then on a signal reaches a small handler, which picks the Connection by its letter
// or passes the sender on, and calls a function from elsewhere with it. The first show fits the
// window to the screen; closing or destroying it first puts the restored size back and then sends
// the signal on which settings are saved.
TFmMain *FmMain = nullptr;

TFmMain::TFmMain(QWidget *parent)
    : TForm(parent)
{
    FmMain = this;
    // The order counts: binding and the tools need the widgets made here, and the handlers have to
    // be in place before FormCreate() restores the session.
    buildLayout();
    bindEvents();
    // The layout makes the message log a MessageLogView.
    installCaptureMenus(m_connections, *static_cast<MessageLogView *>(Mem_Messages));
    installTools(this);
    addLineTools(*this);
    FormCreate(this);
    emit Created();
}

TFmMain::~TFmMain()
{
    // Before the signal, so that whoever saves on it sees the size to keep. After a normal close
    // the size is already back and this does nothing.
    keepStoredSize();
    emit Destroying();
    // The serial components would report their close into a half-destroyed window.
    for (const Connection &c : m_connections) {
        // Naming the window as receiver also removes the lambdas from bindConnection(), which have
        // it as their context object.
        c.Serial->disconnect(this);
        c.Serial->SynSer()->disconnect(this);
        c.Switch->disconnect(this);
    }
    if (FmMain == this)
        FmMain = nullptr;
}

void TFmMain::bindEvents()
{
    for (Connection &c : m_connections)
        bindConnection(c);
    connect(Button1, &TButton::OnClick, this, &TFmMain::Button1Click);
    connect(this, &TForm::OnKeyDown, this, &TFmMain::FormKeyDown);
    connect(Label10, &TLabel::OnClick, this, &TFmMain::Label10Click);
    connect(Label10, &TLabel::OnMouseEnter, this, &TFmMain::Label10MouseEnter);
    connect(Label10, &TLabel::OnMouseLeave, this, &TFmMain::Label10MouseLeave);
    connect(Ed_But_Drag_Drop_Colour, &TEditButton::OnButtonClick, this,
            &TFmMain::Ed_But_Drag_Drop_ColourButtonClick);
}

// Connects one Connection's widgets. Handlers that exist once per letter come from the table; the
// shared ones are told the sender or need no letter. The lambdas hold a reference to the
// Connection, so it has to be the window's own and stay where it is.
void TFmMain::bindConnection(Connection &c)
{
    using Handler = void (TFmMain::*)(QObject *);
    using DockOver = void (TFmMain::*)(QObject *, QObject *, int, int, TDragState, bool &);
    // The handlers that differ by letter, as pointers to member functions, so that one run of
    // connect calls serves all Connections.
    struct PerLetter
    {
        Handler switchChange, portChange, sendChange, timer, rxData, backgroundColour, textColour,
            dockClick;
        DockOver dockOver;
    };
    // Rows stand in the order of the ConnectionId values, which are the index, and columns in the
    // order of the fields above. Two handlers swapped within a row would still compile, as they
    // have the same type, and would then answer the wrong signal.
    static const PerLetter handlers[] = {
        {&TFmMain::ECS_AChange, &TFmMain::ComBx_A_PortChange, &TFmMain::ChkBx_A_Send_StringsChange,
         &TFmMain::Timer_ATimer, &TFmMain::Serial_ARxData, &TFmMain::Ed_But_TermA_ColourButtonClick,
         &TFmMain::Ed_But_TermA_TextColourButtonClick, &TFmMain::Panel4Click,
         &TFmMain::Panel4DockOver},
        {&TFmMain::ECS_BChange, &TFmMain::ComBx_B_PortChange, &TFmMain::ChkBx_B_Send_StringsChange,
         &TFmMain::Timer_BTimer, &TFmMain::Serial_BRxData, &TFmMain::Ed_But_TermB_ColourButtonClick,
         &TFmMain::Ed_But_TermB_TextColourButtonClick, &TFmMain::Panel6Click,
         &TFmMain::Panel6DockOver},
        {&TFmMain::ECS_CChange, &TFmMain::ComBx_C_PortChange, &TFmMain::ChkBx_C_Send_StringsChange,
         &TFmMain::Timer_CTimer, &TFmMain::Serial_CRxData, &TFmMain::Ed_But_TermC_ColourButtonClick,
         &TFmMain::Ed_But_TermC_TextColourButtonClick, &TFmMain::Panel9Click,
         &TFmMain::Panel9DockOver},
        {&TFmMain::ECS_DChange, &TFmMain::ComBx_D_PortChange, &TFmMain::ChkBx_D_Send_StringsChange,
         &TFmMain::Timer_DTimer, &TFmMain::Serial_DRxData, &TFmMain::Ed_But_TermD_ColourButtonClick,
         &TFmMain::Ed_But_TermD_TextColourButtonClick, &TFmMain::Panel11Click,
         &TFmMain::Panel11DockOver},
    };
    const PerLetter &h = handlers[static_cast<int>(c.id)];

    connect(c.Switch, &TECSwitch::OnChange, this, h.switchChange);
    connect(c.Port, &TComboBox::OnChange, this, h.portChange);
    // B's port list keeps the list it got at start-up.
    if (c.id != ConnectionId::B)
        connect(c.Port, &TComboBox::OnDropDown, this, &TFmMain::ComBx_A_PortDropDown);
    connect(c.Baud, &TComboBox::OnChange, this, &TFmMain::ComBx__BaudChange);
    connect(c.DataBits, &TComboBox::OnChange, this, &TFmMain::ComBx__DataBitsChange);
    connect(c.Parity, &TComboBox::OnChange, this, &TFmMain::ComBx__ParityChange);
    connect(c.StopBits, &TComboBox::OnChange, this, &TFmMain::ComBx__StopBitsChange);
    connect(c.Flow, &TComboBox::OnChange, this, &TFmMain::ComBx__FlowChange);
    connect(c.SendStrings, &TCheckBox::OnChange, this, h.sendChange);
    connect(c.Timer, &TTimer::OnTimer, this, h.timer);
    connect(c.Serial, &TLazSerial::OnRxData, this, h.rxData);
    connect(c.Serial, &TLazSerial::OnStatus, this, &TFmMain::Serial_Status);
    // B's handshake boxes have no handler; C's and D's run A's, which read A's boxes only.
    if (c.id != ConnectionId::B) {
        connect(c.CTS, &TCheckBox::OnChange, this, &TFmMain::ChkBx_A_CTSChange);
        connect(c.DSR, &TCheckBox::OnChange, this, &TFmMain::ChkBx_A_DSRChange);
    }
    connect(c.TermTab, &TTabSheet::OnShow, this, &TFmMain::Term_Show);
    connect(c.DockSite, &TPanel::OnClick, this, h.dockClick);
    connect(c.DockSite, &TPanel::OnDockOver, this, h.dockOver);
    connect(c.BackgroundColour, &TEditButton::OnButtonClick, this, h.backgroundColour);
    connect(c.TextColour, &TEditButton::OnButtonClick, this, h.textColour);
    // A vanished device is switched off once, as the user would.
    connect(c.Serial, &TLazSerial::DeviceLost, this, [&c] { switchOff(c); });
    connect(c.Serial, &TLazSerial::OutputDiscarded, this,
            [this, &c](QObject *, qint64 n, int ms) { outputDiscarded(c, *Mem_Messages, n, ms); });
}

// Finishes the window once everything is bound. Restore() comes first, so the port lists and the
// accordion headings are made from the state it leaves, such as the device each port then has.
void TFmMain::FormCreate(QObject *)
{
    IniPropStorage1->Restore();
    // Added to the caption already there, so this should run once per window; a second run would
    // add the version again.
    setCaption(Caption() + QStringLiteral(" :: ") + VersionText() + QStringLiteral("_64x"));
    for (const Connection &c : m_connections)
        fillPortList(c.Port, QuerySerialPorts());
    for (const Connection &c : m_connections)
        c.Accord->setCaption(conName(c.id) + QStringLiteral(" - ") + c.Serial->Device());
    PageControl2->setShowHint(false);
    PageControl2->setParentShowHint(false);
}

void TFmMain::FormClose(QObject *, TCloseAction &)
{
    for (const Connection &c : m_connections) {
        // The port is closed before its switch is set, so a change handler that runs in answer
        // finds the port already inactive.
        c.Serial->setActive(false);
        c.Switch->setChecked(true);
    }
}

void TFmMain::closeEvent(QCloseEvent *event)
{
    // Only there because FormClose() takes it by reference; its value is not read afterwards.
    TCloseAction action = TCloseAction::caFree;
    FormClose(this, action);
    TForm::closeEvent(event);
    // Has to come before Closed, so that the restored size, and not the fitted one, is there for
    // whoever saves on that signal.
    keepStoredSize();
    emit Closed();
}

void TFmMain::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    // Only the first show places the window. Hiding and showing it again leaves it where the user
    // put it.
    if (m_centred)
        return;
    m_centred = true;
    placeOnScreen();
}

// Centred on the screen, and never larger than it: a size restored from a bigger screen,
// or grown by a scale factor, is fitted so that the whole frame shows.
void TFmMain::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out what the desktop reserves, such as a task bar.
    const QRect available = screen->availableGeometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // The frame's thickness on each side. An outer corner at 100, 100 and a client corner at 104,
    // 128 give 4 on the left and 28 at the top.
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Before the window manager has framed the window its frame is unknown, and a position
    // is then the client area's: leave room for a title bar above it.
    const bool framed = !frame.isNull();
    // A guess that stands in for the unknown frame: with a title bar of 24 it reserves 28 at the
    // top and 4 on the other sides.
    if (!framed)
        frame = QMargins(4, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4, 4, 4);
    // The largest client area that fits. An available 1920 by 1040 with margins of 4, 28, 4 and 4
    // leaves 1912 by 1008.
    const QSize room = available.size().shrunkBy(frame);
    if (width() > room.width() || height() > room.height()) {
        // Taken before the resize, since keepStoredSize() needs it to put the old size back.
        const QSize restored = size();
        resize(size().boundedTo(room));
        m_unfittedSize = restored;
        // Read back instead of copied from the room, because a minimum size may have kept the
        // window larger. keepStoredSize() compares with the size the window really got.
        m_fittedSize = size();
    }
    // Read again, as the resize may have changed it. A window of 1000 by 700 without a frame,
    // centred in 1920 by 1040 at the origin, lands at 460, 170.
    QRect placed = frameGeometry();
    placed.moveCenter(available.center());
    // The smallest position allowed. With a frame, move() places the frame itself, so the corner
    // of the available area will do; without one it places the client area, which has to leave the
    // margins free.
    const QPoint least =
        available.topLeft() + (framed ? QPoint() : QPoint(frame.left(), frame.top()));
    // If the window is still too large, centring would push its top left corner off the screen.
    // The limit keeps that corner and the title bar in reach and lets the right and bottom edges
    // run over.
    move(qMax(placed.left(), least.x()), qMax(placed.top(), least.y()));
}

// The session keeps the size that was restored, unless the user has resized the window
// since it was fitted to the screen.
void TFmMain::keepStoredSize()
{
    // The first size is valid only if placeOnScreen() had to shrink the window. Restored at 2000
    // by 1200 and fitted to 1912 by 1008, an unchanged window goes back to 2000 by 1200; one the
    // user made 1500 by 900 stays so.
    if (m_unfittedSize.isValid() && size() == m_fittedSize) {
        // Hidden first, so the old size never shows on the screen it did not fit.
        hide();
        resize(m_unfittedSize);
    }
    // Cleared, so the destructor's call after a close neither hides nor resizes the window again.
    m_unfittedSize = QSize();
}

// Defines the handlers of one letter: with A it gives ECS_AChange() and the others in the first
// row of bindConnection()'s table, apart from the dock site's. The letter is pasted into each name
// and also picks the Connection. A cancelled colour dialog changes nothing. The backslashes join
// the body into one line, so a line comment inside it would swallow everything after it.
#define TETRALINE_PER_LETTER(Letter)                                                               \
    void TFmMain::ECS_##Letter##Change(QObject *)                                                  \
    {                                                                                              \
        switchChanged(m_connections[ConnectionId::Letter], *Mem_Messages);                         \
    }                                                                                              \
    void TFmMain::ComBx_##Letter##_PortChange(QObject *)                                           \
    {                                                                                              \
        portChosen(m_connections[ConnectionId::Letter], *Mem_Messages);                            \
    }                                                                                              \
    void TFmMain::ChkBx_##Letter##_Send_StringsChange(QObject *)                                   \
    {                                                                                              \
        sendBoxChanged(m_connections[ConnectionId::Letter]);                                       \
    }                                                                                              \
    void TFmMain::Timer_##Letter##Timer(QObject *)                                                 \
    {                                                                                              \
        sendTick(m_connections[ConnectionId::Letter], *Mem_Messages);                              \
    }                                                                                              \
    void TFmMain::Serial_##Letter##RxData(QObject *)                                               \
    {                                                                                              \
        receiveData(m_connections[ConnectionId::Letter]);                                          \
    }                                                                                              \
    void TFmMain::Ed_But_Term##Letter##_ColourButtonClick(QObject *)                               \
    {                                                                                              \
        if (ColorDialog1->Execute(this))                                                           \
            setTerminalBackground(m_connections[ConnectionId::Letter], ColorDialog1->Color());     \
    }                                                                                              \
    void TFmMain::Ed_But_Term##Letter##_TextColourButtonClick(QObject *)                           \
    {                                                                                              \
        if (ColorDialog1->Execute(this))                                                           \
            setTerminalTextColour(m_connections[ConnectionId::Letter], ColorDialog1->Color());     \
    }

// A further Connection would need a line here, one in the dock site list below and a row in
// bindConnection()'s table.
TETRALINE_PER_LETTER(A)
TETRALINE_PER_LETTER(B)
TETRALINE_PER_LETTER(C)
TETRALINE_PER_LETTER(D)
#undef TETRALINE_PER_LETTER

void TFmMain::ComBx_A_PortDropDown(QObject *Sender)
{
    // The sender is passed on because several port lists share this handler.
    portListDropDown(Sender);
}

void TFmMain::ComBx__BaudChange(QObject *Sender)
{
    // One handler serves this list in all Connections, so the sender goes along to tell which of
    // them changed. The four handlers that follow work alike and differ in the parameter they
    // name.
    lineParameterChanged(LineParameter::BaudRate, Sender, m_connections, *Mem_Messages);
}

void TFmMain::ComBx__DataBitsChange(QObject *Sender)
{
    lineParameterChanged(LineParameter::DataBits, Sender, m_connections, *Mem_Messages);
}

void TFmMain::ComBx__ParityChange(QObject *Sender)
{
    lineParameterChanged(LineParameter::Parity, Sender, m_connections, *Mem_Messages);
}

void TFmMain::ComBx__StopBitsChange(QObject *Sender)
{
    lineParameterChanged(LineParameter::StopBits, Sender, m_connections, *Mem_Messages);
}

void TFmMain::ComBx__FlowChange(QObject *Sender)
{
    lineParameterChanged(LineParameter::FlowControl, Sender, m_connections, *Mem_Messages);
}

void TFmMain::Serial_Status(QObject *, LazSerial::THookSerialReason Reason, const QString &Value)
{
    // Without a line for this reason, nothing is logged.
    if (const auto line = statusLine(Reason, Value))
        Mem_Messages->appendLine(*line);
}

void TFmMain::ChkBx_A_CTSChange(QObject *)
{
    // A's box, whichever box raised it.
    const Connection &a = m_connections[ConnectionId::A];
    a.Serial->SynSer()->setTestCTS(a.CTS->Checked());
}

void TFmMain::ChkBx_A_DSRChange(QObject *)
{
    // A's box, whichever box raised it.
    const Connection &a = m_connections[ConnectionId::A];
    a.Serial->SynSer()->setTestDSR(a.DSR->Checked());
}

void TFmMain::Button1Click(QObject *)
{
    showModemIndicators(m_connections[ConnectionId::A],
                        {Panel12, Panel13, Panel15, Panel16, Panel17});
}

void TFmMain::Term_Show(QObject *Sender)
{
    // A terminal's tab brings up the settings page of the same Connection, so the two page
    // controls stay on the same letter. The sender is compared with each tab, since all terminals
    // share this handler.
    for (const Connection &c : m_connections) {
        if (Sender == c.TermTab)
            PageControl2->setActivePage(c.SettingsTab);
    }
}

void TFmMain::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    handleKeyDown(Key, Shift, m_connections, PageControl1, ECAccordion_Container);
}

void TFmMain::Label10Click(QObject *)
{
    // Centres the box over the main window. The whole frame is used on both sides because move()
    // also counts from the frame's corner; client rectangles would leave the box off by the title
    // bar.
    QRect frame = FmAbout->frameGeometry();
    frame.moveCenter(frameGeometry().center());
    FmAbout->move(frame.topLeft());
    FmAbout->ShowModal();
    // The click came with the hand cursor showing, set when the mouse entered the label. When the
    // box closes the mouse may be elsewhere, so the arrow is put back without waiting for a leave
    // event.
    setApplicationCursor(Qt::ArrowCursor);
}

void TFmMain::Label10MouseEnter(QObject *)
{
    setApplicationCursor(Qt::PointingHandCursor);
}

void TFmMain::Label10MouseLeave(QObject *)
{
    setApplicationCursor(Qt::ArrowCursor);
}

void TFmMain::Ed_But_Drag_Drop_ColourButtonClick(QObject *)
{
    // One choice goes to the handles of all Connections, so the whole set is passed. Cancelling
    // leaves the colours alone.
    if (ColorDialog1->Execute(this))
        setDockHandleColour(m_connections, Ed_But_Drag_Drop_Colour, ColorDialog1->Color());
}

// Defines the two handlers of a dock site. A click docks the Connection's terminal panel there,
// without dragging. While something is dragged over the site, it is accepted only if it is that
// same panel, so B's terminal cannot be dropped on A's site.
#define TETRALINE_DOCK_SITE(Site, Letter)                                                          \
    void TFmMain::Panel##Site##Click(QObject *)                                                    \
    {                                                                                              \
        const Connection &c = m_connections[ConnectionId::Letter];                                 \
        c.TermPanel->ManualDock(c.DockSite);                                                       \
    }                                                                                              \
    void TFmMain::Panel##Site##DockOver(QObject *, QObject *Source, int, int, TDragState,          \
                                        bool &Accept)                                              \
    {                                                                                              \
        Accept = Source == m_connections[ConnectionId::Letter].TermPanel;                          \
    }

// The pairs have to agree with bindConnection()'s table, where Panel6 also stands in B's row. If
// they differed, a click on one Connection's site would dock its neighbour's terminal.
TETRALINE_DOCK_SITE(4, A)
TETRALINE_DOCK_SITE(6, B)
TETRALINE_DOCK_SITE(9, C)
TETRALINE_DOCK_SITE(11, D)
#undef TETRALINE_DOCK_SITE
