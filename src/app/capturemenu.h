// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/capture.h"
#include "platform/textview/textview.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Connections;
class LineView;
class QAction;
class QDateTime;

// The message log's view: every line appended to it also goes to its capture.
class MessageLogView final : public TTextView
{
    Q_OBJECT

public:
    using TTextView::TTextView;

    FileCapture *capture() const { return m_capture; }
    void setCapture(FileCapture *capture) { m_capture = capture; }
    void appendLine(const QString &line) override;

private:
    QPointer<FileCapture> m_capture;
};

// "tetraline-A-20260102-030405.log" in the user's documents folder; `tag` is the letter or
// "log".
QString proposedCaptureFile(const QString &tag, const QDateTime &when);

// The capture entries that a view adds to its context menu: start (asking for the file)
// and stop. A capture that fails is reported in a box that waits for nobody, and in one
// log line.
class CaptureMenu final : public QObject
{
    Q_OBJECT

public:
    // `tag` names the file ("A", "log"), `source` the view in messages ("Con A").
    CaptureMenu(QWidget *view, FileCapture *capture, const QString &tag, const QString &source,
                LineView &log);

private:
    QAction *addAction(const QString &text, const QString &suffix);
    void start(bool raw);
    void showState();
    void report(const QString &error);

    QWidget *m_view;
    FileCapture *m_capture;
    QString m_tag;
    QString m_source;
    LineView &m_log;
    QAction *m_raw = nullptr;
    QAction *m_lines = nullptr;
    QAction *m_stop = nullptr;
};

// The menus of the four terminals and of the message log.
void installCaptureMenus(const Connections &connections, MessageLogView &log);
