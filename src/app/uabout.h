// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/controls.h"

class TECLink;

// The About box, created hidden with the main window and shown modally on demand.
class TFmAbout : public TForm
{
    Q_OBJECT

public:
    explicit TFmAbout(QWidget *parent = nullptr);
    ~TFmAbout() override;

    TLabel *Label1 = nullptr;
    TECLink *ECLink1 = nullptr;
    TButton *Button1 = nullptr;
    // The program's version, beside the OK button.
    TLabel *Label_Version = nullptr;

public slots:
    void Button1Click(QObject *Sender);
};

extern TFmAbout *FmAbout;

// The address the About box's link writes to.
QString contactAddress();
