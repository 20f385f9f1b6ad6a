// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutils.h"

#include <QApplication>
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
