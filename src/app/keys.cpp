// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keys.h"

#include "connection/connection.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/pagecontrol.h"

// Turns a key press into a switch change, a page change or an accordion change. A Connection's id
// added to Qt::Key_A gives its letter, so id 2 answers to C.
void handleKeyDown(int key, Qt::KeyboardModifiers shift, const Connections &connections,
                   TPageControl *pages, TECAccordion *accordion)
{
    for (const Connection &c : connections) {
        if (shift.testFlag(Qt::ControlModifier) && key == Qt::Key_A + static_cast<int>(c.id)) {
            // Exactly a click on the switch: its change handler does the rest.
            c.Switch->setState(c.Switch->Checked() ? Lcl::cbUnchecked : Lcl::cbChecked);
            // Ends the handling, so Ctrl+Shift+A toggles the switch and leaves the accordion as it
            // is.
            return;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F5) {
        if (TTabSheet *page = pages->page(key - Qt::Key_F1))
            pages->setActivePage(page);
    }
    for (const Connection &c : connections) {
        if (shift.testFlag(Qt::ShiftModifier) && key == Qt::Key_A + static_cast<int>(c.id))
            accordion->setItemIndex(static_cast<int>(c.id));
    }
}
