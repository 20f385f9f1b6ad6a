// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/forms.h"
#include "app/linetestcli.h"
#include "session/inipropstorage.h"

#include <QApplication>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    // The line test is for rigs and scripts: no display.
    if (isLineTestCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return runLineTestCommand(QCoreApplication::arguments());
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine command = parseCommandLine(arguments);
    if (command.action == CommandLine::Action::Exit) {
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
        std::fputs(command.error.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }

    // QApplication sees only Qt's own options; it keeps pointers into these for its lifetime.
    std::vector<QByteArray> qtArguments;
    for (const QString &arg : command.qtArguments)
        qtArguments.push_back(arg.toLocal8Bit());
    std::vector<char *> qtArgv;
    for (QByteArray &arg : qtArguments)
        qtArgv.push_back(arg.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    QApplication app(qtArgc, qtArgv.data());
    // Desktops match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tetraline"));
    if (!command.sessionFile.isEmpty())
        TIniPropStorage::setSessionFileOverride(command.sessionFile);
    createForms();
    return app.exec();
}
