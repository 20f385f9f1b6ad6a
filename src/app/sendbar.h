// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection/connection.h"
#include "traffic/filesend.h"

#include <QStringList>
#include <QWidget>

class LineView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// A Connection's send bar, a small window of its own ("SendLine_A"): a typed line (text or
// hex, with a line ending) goes out on Enter whatever the modem inputs say, and a file goes
// out in pieces with a progress bar. Sends are echoed as the periodic block's are, and logged.
class SendBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString LineEnding READ LineEnding WRITE setLineEnding)
    Q_PROPERTY(bool Hex READ Hex WRITE setHex)
    Q_PROPERTY(QStringList History READ History WRITE setHistory)
    // What the bar last told the user, e.g. why a line was not sent.
    Q_PROPERTY(QString Message READ Message)
    Q_PROPERTY(bool SendingFile READ SendingFile)

public:
    static constexpr int kHistorySize = 100;

    SendBar(const Connection &c, LineView &log, QWidget *parent);

    QString Text() const;
    void setText(const QString &text);
    // "None", "CR", "LF" or "CRLF"; other values are ignored.
    QString LineEnding() const;
    void setLineEnding(const QString &name);
    bool Hex() const;
    void setHex(bool on);
    // Oldest first.
    QStringList History() const { return m_history; }
    void setHistory(const QStringList &history);
    QString Message() const;
    bool SendingFile() const { return m_file.running(); }

    // Shows the bar, in front, with the focus in its input line.
    void open();

public slots:
    void send();
    void sendFile(const QString &path);
    void cancelFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFile();
    void fileFinished(FileSender::Outcome outcome, qint64 sent, const QString &message);
    void showProgress(qint64 sent, qint64 total);
    void showFileControls(bool sending);
    void say(const QString &message);
    void logSent(qint64 count);
    void remember(const QString &text);
    void browseHistory(int step);
    bool canSend();

    const Connection &m_c;
    LineView &m_log;
    FileSender m_file;
    QLineEdit *m_input = nullptr;
    QPushButton *m_send = nullptr;
    QCheckBox *m_hex = nullptr;
    QComboBox *m_ending = nullptr;
    QPushButton *m_chooseFile = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_message = nullptr;
    QStringList m_history;
    qsizetype m_historyAt = -1; // -1 while the draft is shown
    QString m_draft;
    bool m_placed = false;
};
