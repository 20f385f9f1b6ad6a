// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"
#include "app/linetestcli.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The line test is for rigs and scripts: no display.
    if (isLineTestCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return runLineTestCommand(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    createForms();
    return app.exec();
}
