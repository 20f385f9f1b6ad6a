#pragma once

#include <QStringList>

class TFmMain;

// Creates the windows as the program does, with a port list of the test's choosing,
// and destroys them again.
class AppFixture
{
public:
    explicit AppFixture(const QStringList &ports = {});
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    TFmMain *window() const;
    // The message log's lines after the laid-out "Messages:".
    QStringList newLogLines() const;
};
