// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection/connection.h"
#include "platform/serial/serialtypes.h"
#include "platform/textview/textview.h"
#include "platform/widgets/controls.h"

// Declares the main window of a serial terminal program that keeps one Connection per
// ConnectionId. Widgets that exist once are public pointers on the form, while those repeated for
// every connection are held in m_connections. buildLayout creates both sets, calling the other
// build functions directly or through buildSettingsTab, so the pointers stay null until it has
// run. Events arrive at the slots as a Sender plus any extra arguments, and many slots carry a
// connection letter in their name. connections() and connection() give other code read-only access
// to the same state.
class TColorDialog;
class TECAccordion;
class TEditButton;
class TImageList;
class TIniPropStorage;
class TPageControl;
class TSplitter;
class TTabSheet;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The main window: it builds its components and binds their events to the handlers
// below, which forward to logic that takes a Connection.
class TFmMain : public TForm
{
    Q_OBJECT
    Q_PROPERTY(QString SessionProperties READ SessionProperties WRITE setSessionProperties)

public:
    explicit TFmMain(QWidget *parent = nullptr);
    ~TFmMain() override;

    QString SessionProperties() const { return m_sessionProperties; }
    // Only stores the text; nothing is loaded or saved here. buildLayout calls it with
    // defaultSessionProperties(), so a list set before that call is overwritten.
    void setSessionProperties(const QString &list) { m_sessionProperties = list; }

    const Connections &connections() const { return m_connections; }
    // Returns a reference into the form's own storage, so it must not be kept longer than the
    // window lives.
    const Connection &connection(ConnectionId id) const { return m_connections[id]; }

    TPanel *Panel1 = nullptr;
    TPanel *Panel2 = nullptr;
    TPanel *Panel3 = nullptr;
    TSplitter *Splitter1 = nullptr;
    TSplitter *Splitter2 = nullptr;
    TECAccordion *ECAccordion_Container = nullptr;
    TPanel *Panel12 = nullptr;
    TPanel *Panel13 = nullptr;
    TPanel *Panel14 = nullptr;
    TPanel *Panel15 = nullptr;
    TPanel *Panel16 = nullptr;
    TPanel *Panel17 = nullptr;
    // Points to a MessageLogView stored under its base type. buildLayout sets the capture through
    // the derived type before assigning this pointer.
    TTextView *Mem_Messages = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *Settings = nullptr;
    TPageControl *PageControl2 = nullptr;
    TTabSheet *sGeneral = nullptr;
    TLabel *Label9 = nullptr;
    TEditButton *Ed_But_Drag_Drop_Colour = nullptr;
    TLabel *Label10 = nullptr;
    TButton *Button1 = nullptr;
    TImageList *ImageList1 = nullptr;
    TIniPropStorage *IniPropStorage1 = nullptr;
    TColorDialog *ColorDialog1 = nullptr;

public slots:
    void FormCreate(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &CloseAction);

    void ECS_AChange(QObject *Sender);
    void ECS_BChange(QObject *Sender);
    void ECS_CChange(QObject *Sender);
    void ECS_DChange(QObject *Sender);

    void ComBx_A_PortChange(QObject *Sender);
    void ComBx_B_PortChange(QObject *Sender);
    void ComBx_C_PortChange(QObject *Sender);
    void ComBx_D_PortChange(QObject *Sender);
    void ComBx_A_PortDropDown(QObject *Sender);

    // The name of this slot and the next four has no letter, so Sender is the only argument that
    // can tell which connection's box changed.
    void ComBx__BaudChange(QObject *Sender);
    void ComBx__DataBitsChange(QObject *Sender);
    void ComBx__ParityChange(QObject *Sender);
    void ComBx__StopBitsChange(QObject *Sender);
    void ComBx__FlowChange(QObject *Sender);

    void ChkBx_A_Send_StringsChange(QObject *Sender);
    void ChkBx_B_Send_StringsChange(QObject *Sender);
    void ChkBx_C_Send_StringsChange(QObject *Sender);
    void ChkBx_D_Send_StringsChange(QObject *Sender);
    void Timer_ATimer(QObject *Sender);
    void Timer_BTimer(QObject *Sender);
    void Timer_CTimer(QObject *Sender);
    void Timer_DTimer(QObject *Sender);

    void Serial_ARxData(QObject *Sender);
    void Serial_BRxData(QObject *Sender);
    void Serial_CRxData(QObject *Sender);
    void Serial_DRxData(QObject *Sender);
    void Serial_Status(QObject *Sender, LazSerial::THookSerialReason Reason, const QString &Value);

    void ChkBx_A_CTSChange(QObject *Sender);
    void ChkBx_A_DSRChange(QObject *Sender);
    void Button1Click(QObject *Sender);

    void Term_Show(QObject *Sender);
    void FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    void Panel4Click(QObject *Sender);
    void Panel6Click(QObject *Sender);
    void Panel9Click(QObject *Sender);
    void Panel11Click(QObject *Sender);
    // Accept is passed by reference, so the answer to the drag goes back through it rather than
    // through a return value.
    void Panel4DockOver(QObject *Sender, QObject *Source, int X, int Y, TDragState State,
                        bool &Accept);
    void Panel6DockOver(QObject *Sender, QObject *Source, int X, int Y, TDragState State,
                        bool &Accept);
    void Panel9DockOver(QObject *Sender, QObject *Source, int X, int Y, TDragState State,
                        bool &Accept);
    void Panel11DockOver(QObject *Sender, QObject *Source, int X, int Y, TDragState State,
                         bool &Accept);

    void Label10Click(QObject *Sender);
    void Label10MouseEnter(QObject *Sender);
    void Label10MouseLeave(QObject *Sender);

    void Ed_But_TermA_ColourButtonClick(QObject *Sender);
    void Ed_But_TermB_ColourButtonClick(QObject *Sender);
    void Ed_But_TermC_ColourButtonClick(QObject *Sender);
    void Ed_But_TermD_ColourButtonClick(QObject *Sender);
    void Ed_But_TermA_TextColourButtonClick(QObject *Sender);
    void Ed_But_TermB_TextColourButtonClick(QObject *Sender);
    void Ed_But_TermC_TextColourButtonClick(QObject *Sender);
    void Ed_But_TermD_TextColourButtonClick(QObject *Sender);
    void Ed_But_Drag_Drop_ColourButtonClick(QObject *Sender);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void buildAccordionPage(Connection &c);
    void buildTerminalTab(Connection &c);
    // Must follow the terminal tabs: buildLayout selects tab 4 afterwards, which is Settings only
    // while four tabs come before it.
    void buildSettingsTab();
    void buildSettingsSubTab(Connection &c);
    void bindEvents();
    void bindConnection(Connection &c);
    void placeOnScreen();
    void keepStoredSize();

    // Destroyed before the base class deletes any remaining child widgets, so a handler that fires
    // at that late stage must not read it.
    Connections m_connections;
    QString m_sessionProperties;
    bool m_centred = false;
    // A restored size that did not fit the screen, and the size it was fitted to.
    QSize m_unfittedSize;
    // A default QSize is invalid (-1 by -1), so neither size can equal a real window size before
    // one has been stored.
    QSize m_fittedSize;
};

extern TFmMain *FmMain;
