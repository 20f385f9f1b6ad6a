// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"

#include "app/uabout.h"
#include "app/umain.h"

void createForms()
{
    // The About box belongs to the main window, so both go when it does.
    new TFmMain;
    FmMain->setAttribute(Qt::WA_DeleteOnClose);
    new TFmAbout(FmMain);
    FmMain->show();
}

QFont layoutFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    return font;
}
