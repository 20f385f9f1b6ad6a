// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"

#include "app/uabout.h"
#include "app/umain.h"

#include <QApplication>

namespace {

// The laid-out sizes were made for about 9 points of a narrow sans; every caption fits at
// them in this one.
QFont layoutFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    return font;
}

} // namespace

void createForms()
{
    // For the whole program, not per window: a second face would cost start-up time, and
    // the boxes and dialogs read better in the same font.
    QApplication::setFont(layoutFont());
    // The About box belongs to the main window, so both go when it does.
    new TFmMain;
    FmMain->setAttribute(Qt::WA_DeleteOnClose);
    new TFmAbout(FmMain);
    FmMain->show();
}
