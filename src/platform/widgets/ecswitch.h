// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"
#include "platform/widgets/checkboxstate.h"

#include <QPoint>
#include <QString>
#include <QWidget>

// A vertical on/off switch. Checked means off: the knob sits at the bottom, and the groove
// takes GrooveUncheckedClr only while the switch is up (on).
class TECSwitch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
    Q_PROPERTY(Lcl::TCheckBoxState State READ State WRITE setState)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE setAllowGrayed)
    Q_PROPERTY(TColor GrooveUncheckedClr READ GrooveUncheckedClr WRITE setGrooveUncheckedClr)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString AccessibleLabel READ AccessibleLabel WRITE setAccessibleLabel)

public:
    explicit TECSwitch(QWidget *parent = nullptr);

    bool Checked() const { return m_state == Lcl::cbChecked; }
    void setChecked(bool checked);
    TCheckBoxState State() const { return m_state; }
    // A write of a different state stores it and then raises OnChange before returning.
    void setState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool allow);
    TColor GrooveUncheckedClr() const { return m_grooveUncheckedClr; }
    void setGrooveUncheckedClr(TColor color);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);
    // What a screen reader calls the switch, before its position ("Switch, off").
    QString AccessibleLabel() const { return m_accessibleLabel; }
    void setAccessibleLabel(const QString &label);

    QSize sizeHint() const override { return {28, 64}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void OnChange(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void toggle() { setChecked(!Checked()); }
    void updateAccessibleText();
    void updateToolTip();
    QRect knobRect() const;
    int knobTravel() const;
    int restingKnobTop() const;

    TCheckBoxState m_state = Lcl::cbUnchecked;
    bool m_allowGrayed = false;
    TColor m_grooveUncheckedClr = clDefault;
    QString m_hint;
    bool m_showHint = false;
    QString m_accessibleLabel = tr("Switch");

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_dragKnobTop = 0;
};
