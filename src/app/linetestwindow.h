// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class LineTest;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

// The controls of a line test: sender, receiver, pattern, amount, Start and Stop, and the
// progress and counts as they come. Every choice goes straight to the test object.
class LineTestWindow final : public QWidget
{
    Q_OBJECT

public:
    LineTestWindow(LineTest *test, QWidget *parent);

protected:
    // Shows the test object's settings, which a script may have changed meanwhile.
    void showEvent(QShowEvent *event) override;

private:
    void applyAmount();
    void showProgress();
    QComboBox *letters(const char *name, const QString &accessible);

    LineTest *m_test;
    QComboBox *m_from = nullptr;
    QComboBox *m_to = nullptr;
    QComboBox *m_pattern = nullptr;
    QSpinBox *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_counts = nullptr;
};
