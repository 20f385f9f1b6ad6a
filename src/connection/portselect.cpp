#include "connection/portselect.h"

#include "connection/connection.h"
#include "connection/portquery.h"
#include "connection/switching.h"
#include "platform/combobox.h"
#include "platform/ecaccordion.h"
#include "platform/lazserial.h"
#include "platform/lineview.h"

void portListDropDown(QObject *list)
{
    if (auto *box = qobject_cast<TComboBox *>(list))
        fillPortList(box, QuerySerialPorts());
}

void portChosen(const Connection &c, LineView &log)
{
    const QString con = conName(c.id);
    c.Serial->setActive(false);
    switchOff(c);
    c.Serial->setDevice(c.Port->currentText());
    c.Accord->setCaption(con + QStringLiteral(" - ") + c.Serial->Device());
    log.appendLine(con + QStringLiteral(" set to ") + c.Port->currentText());
}
