// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/colours.h"

#include "connection/connection.h"
#include "platform/textview/textview.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/memo.h"

namespace {

template<typename View> void setFontColour(View *memo, TColor color)
{
    TFont font = memo->Font();
    font.Color = color;
    memo->setFont(font);
}

} // namespace

void setTerminalBackground(const Connection &c, TColor color)
{
    c.Term->setColor(color);
    c.BackgroundColour->setColor(color);
    c.SendMemo->setColor(color);
}

void setTerminalTextColour(const Connection &c, TColor color)
{
    setFontColour(c.Term, color);
    c.TextColour->setColor(color);
    setFontColour(c.SendMemo, color);
}

void setDockHandleColour(const Connections &connections, TEditButton *swatch, TColor color)
{
    swatch->setColor(color);
    for (const Connection &c : connections)
        c.TermPanel->setColor(color);
}
