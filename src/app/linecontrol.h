// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection/connection.h"
#include "traffic/ratemeter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class LineTest;
class LineTestLink;
class LineTestWindow;
class LineView;
class QCheckBox;
class QLabel;
class QPushButton;
class TFmMain;

// The modem lines, traffic and line errors of all four Connections, a column each, and the
// line test between them. It reads the lines only while shown: ten times a second, open ports
// only; hidden, its timer stands still.
class LineControl final : public QWidget
{
    Q_OBJECT

public:
    LineControl(const Connections &connections, LineView &log, QWidget *parent);
    ~LineControl() override;

    static constexpr int kPollMs = 100;
    bool polling() const { return m_poll.isActive(); }
    LineTest *lineTest() const { return m_test; }
    LineTestWindow *lineTestWindow() const { return m_testWindow; }

    // Reads every open line once and shows what it found.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Column
    {
        std::array<QCheckBox *, 4> inputs{}; // CTS, DSR, RI, CD
        QCheckBox *dtr = nullptr;
        QCheckBox *rts = nullptr;
        QPushButton *breakButton = nullptr;
        QLabel *in = nullptr;
        QLabel *out = nullptr;
        std::array<QLabel *, 5> errors{};
        qint64 lastIn = 0;
        qint64 lastOut = 0;
        RateMeter rateIn;
        RateMeter rateOut;
        QElapsedTimer sampled;
    };

    void buildColumn(const Connection &c, int column);
    void refreshColumn(const Connection &c, Column &col);
    void prepareTest();
    void testFinished();

    const Connections &m_connections;
    LineView &m_log;
    std::array<Column, 4> m_columns;
    QTimer m_poll;
    LineTest *m_test = nullptr;
    std::unique_ptr<LineTestLink> m_link;
    LineTestWindow *m_testWindow = nullptr;
};

// Adds the line tools to the main window: the line control window (context menu of each
// accordion page, and Ctrl+L), each Connection's auto-reconnect and its menu entry.
void addLineTools(TFmMain &window);
