// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/linesettings.h"
#include "connection/portquery.h"

#include <cstdio>

// Prints one baud rate name and the comma text "a b",c, then reports success.
int main()
{
    std::printf("%s %s\n", qPrintable(BaudRateName(LazSerial::br115200)),
                qPrintable(toCommaText({QStringLiteral("a b"), QStringLiteral("c")})));
    return 0;
}
