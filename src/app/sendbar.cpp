// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sendbar.h"

#include "platform/serial/lazserial.h"
#include "platform/textview/textview.h"
#include "platform/widgets/controls.h"
#include "traffic/typedsend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Runs one Connection's send window. Typed text and files both pass canSend(), which explains a
// refusal in the message label. Text is turned into bytes by typedBytes() and written to the port
// at once, while a file is handed to m_file, whose progress and finished signals move the bar and
// bring the normal controls back. Both ways end in logSent() when bytes went out. The history is
// shared by send(), which adds to it, and the Up and Down keys, which walk through it.
constexpr int kProgressSteps = 1000;

// The item texts, in the order of lineEndingNames().
const QStringList &endingTexts()
{
    static const QStringList texts = {QStringLiteral("None"), QStringLiteral("CR"),
                                      QStringLiteral("LF"), QStringLiteral("CR LF")};
    return texts;
}

// Builds object names such as "SendLine_A_Input" from the bar's name and the role. It returns the
// widget in its own type, so a control can be made, named and stored in one expression.
template<typename W>
W *named(W *widget, const QString &barName, const char *role, const QString &accessibleName)
{
    widget->setObjectName(barName + u'_' + QLatin1String(role));
    widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

SendBar::SendBar(const Connection &c, LineView &log, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_c(c)
    , m_log(log)
    , m_file(c.Serial)
{
    const QString name = QStringLiteral("SendLine_") + letterOf(c.id);
    const QString con = conName(c.id);
    setObjectName(name);
    setAccessibleName(QStringLiteral("Send to ") + con);
    setWindowTitle(QStringLiteral("Send to ") + con);

    m_input = named(new QLineEdit(this), name, "Input", QStringLiteral("Text to send"));
    m_input->setPlaceholderText(
        QStringLiteral("Type, then Enter to send; Up and Down for history"));
    // The filter sees a key before the line edit does, which lets eventFilter() take Up and Down
    // for the history.
    m_input->installEventFilter(this);
    m_send =
        named(new QPushButton(QStringLiteral("&Send"), this), name, "Send", QStringLiteral("Send"));
    m_hex = named(new QCheckBox(QStringLiteral("&Hex"), this), name, "Hex",
                  QStringLiteral("Hex input"));
    m_hex->setToolTip(QStringLiteral("Type bytes as pairs of hex digits, e.g. 41 54 0D"));
    auto *endingLabel = new QLabel(QStringLiteral("Line &ending:"), this);
    m_ending = named(new QComboBox(this), name, "LineEnding", QStringLiteral("Line ending"));
    m_ending->addItems(endingTexts());
    endingLabel->setBuddy(m_ending);
    m_chooseFile = named(new QPushButton(QStringLiteral("Send &file…"), this), name, "File",
                         QStringLiteral("Send file"));
    m_progress = named(new QProgressBar(this), name, "Progress",
                       QStringLiteral("Progress of the file send"));
    m_progress->setRange(0, kProgressSteps);
    m_cancel = named(new QPushButton(QStringLiteral("&Cancel"), this), name, "Cancel",
                     QStringLiteral("Cancel the file send"));
    m_message = named(new QLabel(this), name, "Message", QStringLiteral("Send bar message"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_input, 0, 0, 1, 5);
    grid->addWidget(m_send, 0, 5);
    grid->addWidget(m_hex, 1, 0);
    grid->addWidget(endingLabel, 1, 1);
    grid->addWidget(m_ending, 1, 2);
    grid->addWidget(m_chooseFile, 1, 3);
    grid->addWidget(m_progress, 1, 4);
    grid->addWidget(m_cancel, 1, 5);
    grid->addWidget(m_message, 2, 0, 1, 6);
    grid->setColumnStretch(4, 1);
    showFileControls(false);

    connect(m_input, &QLineEdit::returnPressed, this, &SendBar::send);
    connect(m_send, &QPushButton::clicked, this, &SendBar::send);
    connect(m_chooseFile, &QPushButton::clicked, this, &SendBar::chooseFile);
    connect(m_cancel, &QPushButton::clicked, this, &SendBar::cancelFile);
    connect(&m_file, &FileSender::progress, this, &SendBar::showProgress);
    connect(&m_file, &FileSender::finished, this, &SendBar::fileFinished);
    resize(560, sizeHint().height());
}

QString SendBar::Text() const
{
    return m_input->text();
}

void SendBar::setText(const QString &text)
{
    m_input->setText(text);
}

QString SendBar::LineEnding() const
{
    return lineEndingNames().value(m_ending->currentIndex());
}

void SendBar::setLineEnding(const QString &name)
{
    // An unknown name gives -1, and the present choice stays.
    const qsizetype index = lineEndingNames().indexOf(name);
    if (index >= 0)
        m_ending->setCurrentIndex(int(index));
}

bool SendBar::Hex() const
{
    return m_hex->isChecked();
}

void SendBar::setHex(bool on)
{
    m_hex->setChecked(on);
}

void SendBar::setHistory(const QStringList &history)
{
    // Keeps the newest entries: of 130 lines the first 30 are skipped. For a list shorter than the
    // limit the difference is negative, so the start is held at 0.
    m_history = history.mid(std::max<qsizetype>(0, history.size() - kHistorySize));
    m_historyAt = -1;
}

QString SendBar::Message() const
{
    return m_message->text();
}

void SendBar::open()
{
    // Only the first opening places the bar; later ones leave it where the user moved it. The flag
    // is set even if the terminal is hidden, so that first chance is not made up for later.
    if (!m_placed) {
        // Just below the Connection's terminal, where the eye already is.
        m_placed = true;
        const QWidget *term = m_c.Term;
        if (term->isVisible())
            move(term->mapToGlobal(QPoint(0, term->height())));
    }
    show();
    raise();
    activateWindow();
    m_input->setFocus();
}

void SendBar::say(const QString &message)
{
    m_message->setText(message);
}

bool SendBar::canSend()
{
    // Asked first, so typed bytes never land in the middle of a file that is going out.
    if (m_file.running()) {
        say(QStringLiteral("A file is being sent; wait for it or cancel it."));
        return false;
    }
    if (!m_c.Serial->Active()) {
        say(conName(m_c.id) + QStringLiteral(" is off: switch it on to send."));
        return false;
    }
    return true;
}

void SendBar::send()
{
    if (!canSend())
        return;
    // The leading colons are needed: inside the class, plain LineEnding means the property's
    // getter and not the enum.
    const auto ending = lineEndingFromName(LineEnding()).value_or(::LineEnding::None);
    const TypedBytes typed = typedBytes(Text(), Hex(), ending);
    if (!typed.error.isEmpty())
        return say(typed.error);
    // Judged by the bytes and not by the text, after typedBytes() has been given the line ending.
    if (typed.bytes.isEmpty())
        return say(QStringLiteral("Nothing to send."));
    if (m_c.EchoSent->Checked())
        m_c.Term->appendBytes(typed.bytes);
    m_c.Serial->WriteBytes(typed.bytes);
    logSent(typed.bytes.size());
    // Has to come before the clear, since Text() reads the input line. A refused or faulty line
    // returned earlier and so stays in the input to be corrected.
    remember(Text());
    m_input->clear();
    say(QStringLiteral("Sent %1 bytes.").arg(typed.bytes.size()));
}

void SendBar::remember(const QString &text)
{
    m_historyAt = -1;
    m_draft.clear();
    if (text.isEmpty())
        return;
    // A repeated line moves to the newest place instead of appearing twice. The list is within the
    // limit before the append, so it can be over by one at most and a single removal is enough.
    m_history.removeAll(text);
    m_history.append(text);
    if (m_history.size() > kHistorySize)
        m_history.removeFirst();
}

// Moves through the history by one step, with the unsent draft just past its newest entry. With
// three entries, the first Up saves the draft and goes from 3 to 2, the newest; two more reach 0,
// and a further Up does nothing. Down from 2 gives 3, past the end, which brings the draft back.
// Down while the draft is shown is ignored.
void SendBar::browseHistory(int step)
{
    if (m_history.isEmpty())
        return;
    qsizetype at = m_historyAt;
    if (at < 0) {
        if (step > 0)
            return;
        m_draft = Text();
        at = m_history.size();
    }
    at += step;
    if (at < 0)
        return;
    if (at >= m_history.size()) {
        m_historyAt = -1;
        setText(m_draft);
        return;
    }
    m_historyAt = at;
    setText(m_history.at(at));
}

bool SendBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            browseHistory(key == Qt::Key_Up ? -1 : 1);
            // The key is used up even when the history has nowhere to go, so the line edit does
            // not act on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SendBar::chooseFile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Send a file to ") + conName(m_c.id));
    if (!path.isEmpty())
        sendFile(path);
}

void SendBar::sendFile(const QString &path)
{
    // Checked here and not only by the disabled button, since this slot can be called directly.
    if (!canSend())
        return;
    QString error;
    if (!m_file.start(path, &error))
        return say(error);
    // Only after a successful start, so a file that cannot be sent leaves the controls as they
    // were.
    showFileControls(true);
    showProgress(0, m_file.total());
    say(QStringLiteral("Sending ") + path + QStringLiteral("…"));
}

void SendBar::cancelFile()
{
    m_file.cancel();
}

void SendBar::showProgress(qint64 sent, qint64 total)
{
    // Scaled to steps because QProgressBar counts in int and a file size may not fit. Multiplying
    // first keeps the fraction: 1500 of 6000 bytes gives 250. An empty file shows a full bar
    // instead of dividing by zero.
    m_progress->setValue(total > 0 ? int(sent * kProgressSteps / total) : kProgressSteps);
}

void SendBar::fileFinished(FileSender::Outcome, qint64 sent, const QString &message)
{
    showFileControls(false);
    // A file that stopped part way is logged too, with the bytes that did go out.
    if (sent > 0)
        logSent(sent);
    say(message);
}

void SendBar::logSent(qint64 count)
{
    m_log.appendLine(QStringLiteral("Sent ") + QString::number(count) +
                     QStringLiteral(" bytes to ") + letterOf(m_c.id));
}

// Switches between the normal and the file-sending state. Enter in the input line still reaches
// send() while its button is disabled; canSend() turns it away there.
void SendBar::showFileControls(bool sending)
{
    m_progress->setVisible(sending);
    m_cancel->setVisible(sending);
    m_chooseFile->setEnabled(!sending);
    m_send->setEnabled(!sending);
}
