// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/switching.h"

#include "connection/connection.h"
#include "connection/openfailure.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"
#include "platform/textview/lineview.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"

#include <QMessageBox>
#include <exception>

namespace {

constexpr int kPluggedImage = 1;
constexpr int kUnpluggedImage = 2;

void showOff(const Connection &c)
{
    c.Accord->setImageIndex(kUnpluggedImage);
    c.SendStrings->setChecked(false);
    c.SendStrings->setEnabled(false);
}

} // namespace

void switchChanged(const Connection &c, LineView &log)
{
    const QString con = conName(c.id);
    try {
        if (!c.Switch->Checked()) {
            c.Serial->setActive(true);
            log.appendLine(con + QStringLiteral(" connected to ") + c.Serial->Device());
            c.Accord->setImageIndex(kPluggedImage);
            c.Accord->setCaption(con + QStringLiteral(" - ") + c.Serial->Device());
            c.SendStrings->setEnabled(true);
        }
        if (c.Switch->Checked()) {
            c.Serial->setActive(false);
            log.appendLine(con + QStringLiteral(" disconnected"));
            showOff(c);
        }
    } catch (const std::exception &) {
        // The text does not tell the causes apart (a missing device, one held elsewhere, no
        // access); the details give the system's view of the device, looked up without
        // opening it.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tetraline"),
                        QStringLiteral("An error occurred connecting ") + con +
                            QStringLiteral(" to ") + c.Serial->Device() +
                            // LF then CR, in that order, as the box has always had it.
                            QStringLiteral("\n\r") +
                            QStringLiteral("The port is probably bound to another socket."),
                        QMessageBox::Ok, c.Switch->window());
        box.setDetailedText(openFailureReason(serialDevicePath(c.Serial->Device())));
        box.exec();
        // Re-runs this handler, nested, down its switched-off path.
        c.Switch->setChecked(true);
        showOff(c);
    }
}

void switchOff(const Connection &c)
{
    c.Switch->setState(Lcl::cbChecked);
}
