#pragma once

#include <QString>

// One blank, then the program's four version numbers joined by ".".
QString VersionText();
