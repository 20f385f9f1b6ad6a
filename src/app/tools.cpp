// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tools.h"

#include "app/options.h"
#include "app/sendbar.h"
#include "app/umain.h"
#include "connection/portselect.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"
#include "platform/widgets/combobox.h"
#include "session/inipropstorage.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void addSendBar(TFmMain *window, OptionsStore *options, const Connection &c)
{
    auto *bar = new SendBar(c, *window->Mem_Messages, window);
    for (const char *property : {"History", "LineEnding", "Hex"})
        options->add(bar->objectName(), property);
    // Only the shown terminal of a window is visible, so one shortcut serves all four.
    auto *action = new QAction(QStringLiteral("&Send…"), c.Term);
    action->setObjectName(QStringLiteral("Act_SendLine_") + letterOf(c.id));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    QObject::connect(action, &QAction::triggered, bar, &SendBar::open);
    c.Term->addAction(action);
}

// Asks for any device path and uses it as if it had been picked from the port list.
void askOtherDevice(const Connection &c, LineView &log, QWidget *parent)
{
    const QString con = conName(c.id);
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OtherDevice_") + letterOf(c.id));
    dialog.setAccessibleName(QStringLiteral("Other device for ") + con);
    dialog.setWindowTitle(QStringLiteral("Other device for ") + con);
    dialog.setLabelText(QStringLiteral("Device path, e.g. /dev/pts/3 or /dev/serial/by-id/…:"));
    dialog.setTextValue(c.Serial->Device());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString device = dialog.textValue();
    const QString error =
        device.isEmpty() ? QStringLiteral("No device name given.") : deviceNameError(device);
    if (!error.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("Tetraline"),
                             error + QStringLiteral("\n") + con + QStringLiteral(" keeps ") +
                                 c.Serial->Device() + u'.');
        return;
    }
    // Shown in the list as a pick would be; a refresh of the list drops it again.
    qsizetype index = c.Port->Items().indexOf(device);
    if (index < 0) {
        c.Port->addItem(device);
        index = c.Port->count() - 1;
    }
    c.Port->setItemIndex(int(index));
    deviceChosen(c, device, log);
}

void addOtherDevice(TFmMain *window, const Connection &c)
{
    auto *action = new QAction(QStringLiteral("&Other device…"), c.Port);
    action->setObjectName(QStringLiteral("Act_OtherDevice_") + letterOf(c.id));
    QObject::connect(action, &QAction::triggered, window,
                     [window, &c] { askOtherDevice(c, *window->Mem_Messages, window); });
    c.Port->addAction(action);
    c.Port->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace

void installTools(TFmMain *window)
{
    auto *options = new OptionsStore(window, window->IniPropStorage1->fileName(), window);
    options->setObjectName(QStringLiteral("Options"));
    QObject::connect(window, &TFmMain::Closed, options, &OptionsStore::save);
    QObject::connect(window, &TFmMain::Destroying, options, &OptionsStore::save);
    for (const Connection &c : window->connections()) {
        addSendBar(window, options, c);
        addOtherDevice(window, c);
    }
}
