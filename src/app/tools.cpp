// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tools.h"

#include "app/counters.h"
#include "app/findbar.h"
#include "app/options.h"
#include "app/sendbar.h"
#include "app/umain.h"
#include "connection/portselect.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/serialline.h"
#include "platform/textview/textview.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/ecaccordion.h"
#include "session/inipropstorage.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Adds the tools to a window whose layout is already built. installTools() makes the options store
// first, because adding an option restores it at once and needs both the store and the named
// object. It then goes through the Connections, giving each a send bar and menu entries, which are
// actions placed on the terminal, the port list or the accordion. Check entries are tied to their
// setting in both directions, so a change made elsewhere shows in the menu. The store saves when
// the window reports that it is closing or being destroyed.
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

// A terminal's display option: a check entry in its context menu, kept in the options file.
QAction *addViewOption(OptionsStore *options, TTextView *term, const char *property,
                       const QString &text)
{
    // Comes before the check mark is first set, so the mark starts from the restored value.
    // Without a store the option works but is not kept.
    if (options)
        options->add(term->objectName(), property);
    auto *action = new QAction(text, term);
    // The letter is the last character of the terminal's name: a name ending in A gives
    // "Act_HexView_A".
    action->setObjectName(QStringLiteral("Act_") + QString::fromLatin1(property) + u'_' +
                          term->objectName().right(1));
    action->setCheckable(true);
    const auto show = [term, action, property] {
        action->setChecked(term->property(property).toBool());
    };
    // Called once before toggled is connected, so the starting state is only read and not written
    // back.
    show();
    // Property and check mark follow each other. This does not run in a circle, because
    // setChecked() with the state already shown emits no toggled.
    QObject::connect(term, &TTextView::modesChanged, action, show);
    QObject::connect(action, &QAction::toggled, term,
                     [term, property](bool on) { term->setProperty(property, on); });
    term->addAction(action);
    return action;
}

// For three-wire cables: the periodic block goes out with no modem input active.
void addSendWithoutModemInputs(OptionsStore *options, const Connection &c)
{
    auto *action = new QAction(QStringLiteral("Send &without modem inputs"), c.Term);
    action->setObjectName(QStringLiteral("Act_SendWithoutModemInputs_") + letterOf(c.id));
    action->setCheckable(true);
    // The two connections keep the action and the port in step, whichever of them is changed
    // first.
    QObject::connect(action, &QAction::toggled, c.Serial, &TLazSerial::setSendWithoutModemInputs);
    QObject::connect(c.Serial, &TLazSerial::SendWithoutModemInputsChanged, action,
                     &QAction::setChecked);
    c.Term->addAction(action);
    // The same action sits in both menus, so the terminal and the accordion cannot show different
    // states.
    c.Accord->addAction(action);
    c.Accord->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Last, because the mark is not read from the port here: a restored value reaches the action
    // through the change signal, which has to be connected by then.
    options->add(c.Serial->objectName(), "SendWithoutModemInputs");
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
    // Judged before the list or the port is touched, so a bad path leaves the Connection on its
    // old device.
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
    // A path already in the list is selected, not added twice. A new one goes to the end: in a
    // list of four it gets index 4.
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
    // Both signals save, so the options are also written when the window is destroyed without
    // having been closed.
    QObject::connect(window, &TFmMain::Closed, options, &OptionsStore::save);
    QObject::connect(window, &TFmMain::Destroying, options, &OptionsStore::save);
    // This has to refer to the window's own Connections and not to copies, since the send bars and
    // the "Other device…" actions hold references to them long after the loop.
    for (const Connection &c : window->connections()) {
        addSendBar(window, options, c);
        addViewOption(options, c.Term, "HexView", QStringLiteral("&Hex View"));
        addViewOption(options, c.Term, "SplitAtLineEnds", QStringLiteral("Split at Line &Ends"));
        // Not kept: a restart never starts paused. Ctrl+S would be a terminal's flow stop.
        QAction *pause = addViewOption(nullptr, c.Term, "Paused", QStringLiteral("&Pause"));
        // The four terminals use the same keys without a clash, because a widget shortcut counts
        // only for the terminal that has the focus.
        pause->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        pause->setShortcutContext(Qt::WidgetShortcut);
        pause->setShortcutVisibleInContextMenu(true);
        addOtherDevice(window, c);
        addSendWithoutModemInputs(options, c);
        addCounterStrip(options, c);
        addFindBar(options, c.Term);
    }
    // Outside the loop, as the Connections share one message log.
    addFindBar(options, window->Mem_Messages, window->Panel1);
}
