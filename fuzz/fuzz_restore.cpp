// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "connection/portquery.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/memo.h"
#include "session/inifile.h"
#include "session/inipropstorage.h"
#include "session/propertystore.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// One main window for the whole run, as the program builds it; it reads and writes no
// file and sees a fixed port list, so every input meets the same window.
TFmMain *mainWindow()
{
    static int argc = 1;
    static char name[] = "fuzz_restore";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    TIniPropStorage::setSessionFileOverride(QStringLiteral("/nonexistent/fuzz_restore.ini"));
    setPortNameSource([] {
        return QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"),
                           QStringLiteral("/dev/ttyUSB0")};
    });
    auto *window = new TFmMain;
    window->IniPropStorage1->setActive(false);
    window->show();
    return window;
}

QByteArray saved(TFmMain *window)
{
    IniFile ini;
    saveProperties(resolveStoredProperties(window, window->SessionProperties()), ini,
                   window->IniPropStorage1->rootSection());
    return ini.serialize();
}

void restore(TFmMain *window, QByteArrayView text)
{
    IniFile ini;
    ini.parse(text);
    window->IniPropStorage1->restoreFrom(ini);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TFmMain *const window = mainWindow();
    static const QByteArray laidOut = saved(window);

    restore(window, laidOut);
    restore(window, QByteArrayView(data, qsizetype(size)));
    QCoreApplication::processEvents();

    // Whatever the input made of the window, its session settles after one round: a
    // font's height may move to the nearest whole point size once, then no more.
    const QByteArray first = saved(window);
    restore(window, first);
    const QByteArray second = saved(window);
    restore(window, second);
    check(saved(window) == second);

    check(window->Mem_Messages->lineCount() == 1);
    for (const Connection &c : window->connections())
        check(!c.Serial->Active());
    return 0;
}
