// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace testutils {
std::vector<std::pair<const char *, TestFactory>> &registry();
}

// Runs every registered test class; "-class Name" limits the run to one of them.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps settings of its own under the home folder (the colour dialog's custom
    // colours, for one): never the real one of whoever runs the tests.
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    const std::pair<const char *, const char *> folders[] = {{"XDG_CONFIG_HOME", ".config"},
                                                             {"XDG_DATA_HOME", ".local/share"},
                                                             {"XDG_CACHE_HOME", ".cache"},
                                                             {"XDG_STATE_HOME", ".local/state"}};
    for (const auto &[name, folder] : folders)
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(folder))));
    QApplication app(argc, argv);

    const char *only = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }

    int failures = 0;
    for (const auto &[name, factory] : testutils::registry()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        auto test = factory();
        failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
