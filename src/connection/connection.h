// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <array>

class TAccordionItem;
class FileCapture;
class TCheckBox;
class TComboBox;
class TECSwitch;
class TEditButton;
class TGroupBox;
class TLabel;
class TLazSerial;
class TMemo;
class TPanel;
class TTabSheet;
class TTextView;
class TTimer;
class QObject;

enum class ConnectionId { A, B, C, D };

// Whenever all four are handled in turn, it is in this order.
inline constexpr std::array<ConnectionId, 4> AllConnections = {ConnectionId::A, ConnectionId::B,
                                                               ConnectionId::C, ConnectionId::D};

inline QChar letterOf(ConnectionId id)
{
    return QChar(u'A' + static_cast<int>(id));
}

// "Con A" .. "Con D", as log lines and captions name a Connection.
inline QString conName(ConnectionId id)
{
    return QStringLiteral("Con ") + letterOf(id);
}

// The main window's components of one letter.
struct Connection
{
    ConnectionId id = ConnectionId::A;

    TLazSerial *Serial = nullptr;
    TECSwitch *Switch = nullptr;
    TAccordionItem *Accord = nullptr;
    TComboBox *Port = nullptr;
    TComboBox *Baud = nullptr;
    TComboBox *DataBits = nullptr;
    TComboBox *Parity = nullptr;
    TComboBox *StopBits = nullptr;
    TComboBox *Flow = nullptr;
    TCheckBox *SendStrings = nullptr;
    TComboBox *SendInterval = nullptr;
    TTimer *Timer = nullptr;
    TCheckBox *CTS = nullptr;
    TCheckBox *DSR = nullptr;

    TTabSheet *TermTab = nullptr;
    TPanel *DockSite = nullptr;
    TPanel *TermPanel = nullptr;
    TTextView *Term = nullptr;

    TGroupBox *SendGroup = nullptr;
    TMemo *SendMemo = nullptr;

    TTabSheet *SettingsTab = nullptr;
    TLabel *BackgroundLabel = nullptr;
    TEditButton *BackgroundColour = nullptr;
    TLabel *TextLabel = nullptr;
    TEditButton *TextColour = nullptr;
    TCheckBox *RemoveCRLF = nullptr;
    TCheckBox *TimeStampSent = nullptr;
    TCheckBox *EchoSent = nullptr;
    TCheckBox *TimeStampReceived = nullptr;

    FileCapture *Capture = nullptr;
};

// The four Connections of a window, addressable by letter or by one of their components.
class Connections
{
public:
    Connection &operator[](ConnectionId id) { return m_items[static_cast<size_t>(id)]; }
    const Connection &operator[](ConnectionId id) const { return m_items[static_cast<size_t>(id)]; }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Compares `sender` with the chosen component of A, B, C, D in turn.
    template<typename Member> const Connection *findBy(const QObject *sender, Member member) const
    {
        for (const Connection &c : m_items) {
            if (static_cast<const QObject *>(c.*member) == sender)
                return &c;
        }
        return nullptr;
    }

private:
    std::array<Connection, 4> m_items;
};
