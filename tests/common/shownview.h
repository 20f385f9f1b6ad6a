// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textview/textview.h"

#include <QSize>
#include <QTest>
#include <memory>

namespace testutils {

// A line view of its own, shown and exposed, so that it paints and lays out its rows.
inline std::unique_ptr<TTextView> shownView(QSize size = {320, 200})
{
    auto view = std::make_unique<TTextView>();
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        qWarning("view not exposed");
    return view;
}

} // namespace testutils
