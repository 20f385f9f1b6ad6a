// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linetestwindow.h"

#include "platform/serial/linetest.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Lets the user set up, start, stop and watch a LineTest that belongs to someone else. Changes in
// the widgets are written straight into the test, and the test's signals lead to showProgress(),
// which reads everything back from it. The window keeps no settings of its own: when shown, it
// loads them from the test again. The test must therefore outlive the window's use of it.
template<typename W> W *named(W *w, const char *name, const QString &accessible)
{
    w->setObjectName(QLatin1String(name));
    w->setAccessibleName(accessible);
    return w;
}

} // namespace

LineTestWindow::LineTestWindow(LineTest *test, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_test(test)
{
    setObjectName(QStringLiteral("LineTestWindow"));
    setWindowTitle(QStringLiteral("Line test"));
    setAccessibleName(windowTitle());

    m_from = letters("LineTest_From", QStringLiteral("Sender"));
    m_to = letters("LineTest_To", QStringLiteral("Receiver"));
    m_pattern = named(new QComboBox(this), "LineTest_Pattern", QStringLiteral("Pattern"));
    // The text is for the user; the data is the name that the test knows the pattern by, used in
    // both directions.
    m_pattern->addItem(QStringLiteral("Counting 0..255"), QStringLiteral("counting"));
    m_pattern->addItem(QStringLiteral("PRBS-15"), QStringLiteral("prbs15"));
    connect(m_pattern, &QComboBox::currentIndexChanged, this,
            [this] { m_test->setPattern(m_pattern->currentData().toString()); });

    m_amount = named(new QSpinBox(this), "LineTest_Amount", QStringLiteral("Amount"));
    // The upper end, 1 << 30 = 1073741824, still fits the spin box's int. The lower end of 1 keeps
    // out 0, which would switch off the chosen kind of limit.
    m_amount->setRange(1, 1 << 30);
    m_unit = named(new QComboBox(this), "LineTest_Unit", QStringLiteral("Unit"));
    m_unit->addItems({QStringLiteral("bytes"), QStringLiteral("seconds")});
    connect(m_amount, &QSpinBox::valueChanged, this, &LineTestWindow::applyAmount);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &LineTestWindow::applyAmount);
    auto *amount = new QHBoxLayout;
    amount->addWidget(m_amount);
    amount->addWidget(m_unit);

    m_start = named(new QPushButton(QStringLiteral("Start"), this), "LineTest_Start",
                    QStringLiteral("Start"));
    m_stop = named(new QPushButton(QStringLiteral("Stop"), this), "LineTest_Stop",
                   QStringLiteral("Stop"));
    connect(m_start, &QPushButton::clicked, test, &LineTest::start);
    connect(m_stop, &QPushButton::clicked, test, &LineTest::stop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);

    m_progress = named(new QProgressBar(this), "LineTest_Progress", QStringLiteral("Progress"));
    // Thousandths, so the bar moves in finer steps than percent.
    m_progress->setRange(0, 1000);
    m_counts = named(new QLabel(this), "LineTest_Counts", QStringLiteral("Counts"));
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Sender"), m_from);
    form->addRow(QStringLiteral("Receiver"), m_to);
    form->addRow(QStringLiteral("Pattern"), m_pattern);
    form->addRow(QStringLiteral("Amount"), amount);
    form->addRow(buttons);
    form->addRow(m_progress);
    form->addRow(m_counts);

    connect(test, &LineTest::progressed, this, &LineTestWindow::showProgress);
    connect(test, &LineTest::runningChanged, this, &LineTestWindow::showProgress);
    showProgress();
    adjustSize();
}

void LineTestWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_from->setCurrentText(m_test->From());
    m_to->setCurrentText(m_test->To());
    m_pattern->setCurrentIndex(m_pattern->findData(m_test->Pattern()));
    // Read before the widgets write back through applyAmount().
    const bool seconds = m_test->Seconds() > 0;
    // Setting the unit already calls applyAmount() with the old amount. If the test has 10 seconds
    // and the box still shows 1 byte, the test briefly gets 1 second; the 10 kept here then puts
    // it right.
    const double amount = seconds ? m_test->Seconds() : double(m_test->Bytes());
    m_unit->setCurrentIndex(seconds ? 1 : 0);
    m_amount->setValue(int(qBound<double>(1, amount, 1 << 30)));
    // Neither widget signals when its value stays the same, so the test is brought in line
    // explicitly.
    applyAmount();
}

QComboBox *LineTestWindow::letters(const char *name, const QString &accessible)
{
    auto *box = named(new QComboBox(this), name, accessible);
    // Filled before the connection is made, because the first item becomes current at once and
    // would otherwise be written into the test.
    box->addItems(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString &letter) {
        if (box == m_from)
            m_test->setFrom(letter);
        else
            m_test->setTo(letter);
    });
    return box;
}

// Seconds of 0 mean that the byte count is the limit, which is how showEvent() and showProgress()
// tell the two apart. In seconds mode the byte count is left alone.
void LineTestWindow::applyAmount()
{
    const bool seconds = m_unit->currentIndex() == 1;
    m_test->setSeconds(seconds ? m_amount->value() : 0);
    if (!seconds)
        m_test->setBytes(m_amount->value());
}

// Locks the settings during a run and refreshes the bar and the counts.
void LineTestWindow::showProgress()
{
    const bool running = m_test->Running();
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to),
                       static_cast<QWidget *>(m_pattern), static_cast<QWidget *>(m_amount),
                       static_cast<QWidget *>(m_unit)})
        w->setEnabled(!running);
    // The fraction done, by time or by the bytes the checker has accounted for: 250 of 1000 bytes
    // give 0.25, or 250 on the bar.
    double done = 0;
    if (m_test->Seconds() > 0)
        done = m_test->elapsedSeconds() / m_test->Seconds();
    else if (m_test->Bytes() > 0)
        done = double(m_test->checker().accounted()) / double(m_test->Bytes());
    // The bound is needed because the elapsed time can pass the limit. When no test is running,
    // the bar is full if anything was sent and empty otherwise.
    m_progress->setValue(
        int(qBound(0.0, running ? done : (m_test->Sent() > 0 ? 1.0 : 0.0), 1.0) * 1000));
    QString text = QStringLiteral("Sent %1, received %2, lost %3, corrupted %4")
                       .arg(m_test->Sent())
                       .arg(m_test->Received())
                       .arg(m_test->Lost())
                       .arg(m_test->Corrupted());
    if (m_test->FirstErrorOffset() >= 0)
        text +=
            QStringLiteral(", first error at byte ") + QString::number(m_test->FirstErrorOffset());
    if (!m_test->Error().isEmpty())
        text += QStringLiteral("\n") + m_test->Error();
    m_counts->setText(text);
}
