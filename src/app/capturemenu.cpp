// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/capturemenu.h"

#include "connection/connection.h"
#include "platform/serial/capture.h"
#include "platform/types/latin1.h"
#include "traffic/receive.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

// Shows the line first and then passes it to the capture as Latin-1 bytes. A log without a
// capture, or with an idle one, just shows it.
void MessageLogView::appendLine(const QString &line)
{
    TTextView::appendLine(line);
    if (m_capture && m_capture->Active())
        m_capture->shown(toLatin1Bytes(line));
}

// Tag A gives a name starting with tetraline-A-, followed by the time to the second with the
// largest units first, so a tag's files sort by age and captures begun in different seconds get
// different names.
QString proposedCaptureFile(const QString &tag, const QDateTime &when)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(QStringLiteral("tetraline-") + tag + QLatin1Char('-') +
                                 when.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                 QStringLiteral(".log"));
}

// The view is the parent of this object and of its actions, so all of them go when the view does.
// The log is held by reference and must outlive the menu.
CaptureMenu::CaptureMenu(QWidget *view, FileCapture *capture, const QString &tag,
                         const QString &source, LineView &log)
    : QObject(view)
    , m_view(view)
    , m_capture(capture)
    , m_tag(tag)
    , m_source(source)
    , m_log(log)
{
    // Without raw bytes, m_raw stays null; the text of the next entry and showState() depend on
    // that.
    if (capture->hasRawBytes()) {
        m_raw =
            addAction(QStringLiteral("Capture Received Bytes to File..."), QStringLiteral("_Raw"));
        connect(m_raw, &QAction::triggered, this, [this] { start(true); });
    }
    m_lines = addAction(m_raw ? QStringLiteral("Capture Shown Lines to File...")
                              : QStringLiteral("Capture Log to File..."),
                        QStringLiteral("_Lines"));
    connect(m_lines, &QAction::triggered, this, [this] { start(false); });
    m_stop = addAction(QStringLiteral("Stop Capture"), QStringLiteral("_Stop"));
    connect(m_stop, &QAction::triggered, this, [this] { m_capture->setActive(false); });
    // Sets the capture entries apart from the tools' that follow; a menu hides it at its end.
    auto *separator = new QAction(m_view);
    separator->setSeparator(true);
    m_view->addAction(separator);
    // The entries follow the capture's signal and not the clicks, so they are also right when the
    // capture stops for another reason.
    connect(capture, &FileCapture::ActiveChanged, this, &CaptureMenu::showState);
    connect(capture, &FileCapture::Failed, this, &CaptureMenu::report);
    // Sets the first state, as no signal has come yet.
    showState();
}

// "Act_Capture_A_Raw", "Act_Capture_Log_Stop".
QAction *CaptureMenu::addAction(const QString &text, const QString &suffix)
{
    auto *action = new QAction(text, m_view);
    // The capture needs its object name by now; a name set later would not reach the action.
    action->setObjectName(QStringLiteral("Act_") + m_capture->objectName() + suffix);
    m_view->addAction(action);
    return action;
}

void CaptureMenu::start(bool raw)
{
    QFileDialog dialog(m_view->window(),
                       QStringLiteral("Capture ") + m_source + QStringLiteral(" to File"));
    dialog.setObjectName(QStringLiteral("CaptureFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("Capture files (*.log)"), QStringLiteral("All files (*)")});
    dialog.selectFile(proposedCaptureFile(m_tag, QDateTime::currentDateTime()));
    // Cancelling leaves the capture's file name and mode as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // File name and mode are set before the capture is switched on, so it starts with both.
    m_capture->setFileName(dialog.selectedFiles().constFirst());
    m_capture->setRaw(raw);
    m_capture->setActive(true);
}

void CaptureMenu::showState()
{
    const bool active = m_capture->Active();
    // Starting and stopping are never offered together: the start entries show while the capture
    // is idle, Stop while it runs.
    if (m_raw)
        m_raw->setVisible(!active);
    m_lines->setVisible(!active);
    m_stop->setVisible(active);
}

void CaptureMenu::report(const QString &error)
{
    const QString stopped = QStringLiteral("Capture of ") + m_source + QStringLiteral(" stopped");
    // The log keeps the error after the box is closed. For the log's own capture this line passes
    // through MessageLogView::appendLine, which feeds a capture only while it is active.
    m_log.appendLine(stopped + QStringLiteral(": ") + error);
    // Not modal: receiving goes on while it shows.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tetraline"),
                                stopped + QLatin1Char('.'), QMessageBox::Ok, m_view->window());
    box->setObjectName(QStringLiteral("CaptureErrorBox"));
    box->setInformativeText(error);
    // show() returns at once and no pointer to the box is kept, so it has to delete itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void installCaptureMenus(const Connections &connections, MessageLogView &log)
{
    for (const Connection &c : connections) {
        // Not leaked: the terminal passed as the view becomes the parent and deletes the menu.
        new CaptureMenu(c.Term, c.Capture, QString(letterOf(c.id)), conName(c.id), log);
        captureSplitLines(c);
    }
    // The log serves both as the view that carries the entries and as the place where errors are
    // written.
    new CaptureMenu(&log, log.capture(), QStringLiteral("log"), QStringLiteral("the message log"),
                    log);
}
