// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/uabout.h"

#include "app/version.h"
#include "platform/widgets/eclink.h"

#include <QIcon>

// Builds the About box at fixed positions: a text, a mail link, the version and an OK button that
// closes it. The constructor puts the box into this pointer, through which the main window finds
// it, and the destructor takes it out again.
TFmAbout *FmAbout = nullptr;

QString contactAddress()
{
    return QStringLiteral("ferrow@example.org");
}

TFmAbout::TFmAbout(QWidget *parent)
    : TForm(parent)
{
    FmAbout = this;
    setObjectName(QStringLiteral("FmAbout"));
    // A fixed dialog frame of its own, title and close only, though the main window owns it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/tetraline.svg")));
    setCaption(QStringLiteral("About:"));
    // The positions below are made for this size. The OK button ends at 128 + 75 = 203 across and
    // 192 + 25 = 217 down, which leaves margins of 7 and 8.
    setFixedSize(210, 225);
    setColor(clNone);

    Button1 = new TButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("OK"));
    Button1->setGeometry(128, 192, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &TButton::OnClick, this, &TFmAbout::Button1Click);

    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 200, 171);
    // The text has only its paragraph breaks; the lines within a paragraph come from wrapping at
    // the label's width.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TFont font;
    font.setHeight(16);
    Label1->setFont(font);
    Label1->setCaption(
        QStringLiteral("A multi-terminal serialport tester and string analyser.\r\n\r\n"
                       "This program is distributed in the hope that it will be useful, "
                       "but WITHOUT ANY WARRANTY; without even the implied warranty of "
                       "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\r\n\r\n"
                       "For more info contact Ferrow at:"));

    ECLink1 = new TECLink(this);
    ECLink1->setObjectName(QStringLiteral("ECLink1"));
    ECLink1->setGeometry(8, 176, 132, 15);
    // Caption and target come from the same function, so the address shown is the one written to.
    ECLink1->setCaption(contactAddress());
    ECLink1->setLink(contactAddress());
    ECLink1->setLinkType(TECLink::eltMail);

    Label_Version = new TLabel(this);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Version->setGeometry(8, 197, 112, 15);
    Label_Version->setCaption(QStringLiteral("Version") + VersionText());

    Button1->setFocus();
}

TFmAbout::~TFmAbout()
{
    // A later box would have taken over the pointer, and deleting the earlier one must not clear
    // it.
    if (FmAbout == this)
        FmAbout = nullptr;
}

void TFmAbout::Button1Click(QObject *)
{
    close();
}
