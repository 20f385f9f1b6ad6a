// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/portselect.h"

#include "connection/connection.h"
#include "connection/portquery.h"
#include "connection/switching.h"
#include "platform/serial/lazserial.h"
#include "platform/textview/lineview.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"

// Refills a port list as it opens and moves a Connection to another device. A picked and a typed
// name both end in deviceChosen, which deactivates the serial component before giving it the new
// name.
void portListDropDown(QObject *list)
{
    if (auto *box = qobject_cast<TComboBox *>(list))
        fillPortList(box, QuerySerialPorts());
}

void portChosen(const Connection &c, LineView &log)
{
    deviceChosen(c, c.Port->currentText(), log);
}

void deviceChosen(const Connection &c, const QString &device, LineView &log)
{
    const QString con = conName(c.id);
    c.Serial->setActive(false);
    // Checked is the switch's off position, so it now matches the deactivated port.
    switchOff(c);
    c.Serial->setDevice(device);
    c.Accord->setCaption(con + QStringLiteral(" - ") + c.Serial->Device());
    log.appendLine(con + QStringLiteral(" set to ") + device);
}
