// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

struct Connection;

// The data event: one read of everything waiting, optional line-end removal and time
// stamp, one terminal line. A read on a port closed meanwhile is caught here and handed
// back to the component.
void receiveData(const Connection &c);

// A capture of shown lines gets the terminal's split lines as they are shown: each once it
// is complete, with its time stamp.
void captureSplitLines(const Connection &c);

// Every CR and LF, anywhere in the chunk.
void removeLineEnds(QByteArray &data);
