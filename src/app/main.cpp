// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    createForms();
    return app.exec();
}
