// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types/tcolor.h"
#include "platform/types/tfont.h"
#include "platform/widgets/checkboxstate.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// The application-wide cursor: any shape but the arrow overrides every control's own.
void setApplicationCursor(Qt::CursorShape shape);

// With KeyPreview on, every key pressed while the form is the active window reaches
// OnKeyDown once, before the focused control, which still gets it afterwards.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE setKeyPreview)

public:
    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }
    int Height() const { return height(); }
    void setHeight(int h) { resize(width(), h); }
    int Width() const { return width(); }
    void setWidth(int w) { resize(w, height()); }
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    // Shows the form application-modal and returns when it is hidden again.
    void ShowModal();

signals:
    void OnKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    // Raised by the window class itself: once its creation handler has returned, after
    // its close handler, and at the start of its destructor. The session store hangs on them.
    void Created();
    void Closed();
    void Destroying();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TColor m_color = clBtnFace;
    bool m_keyPreview = false;
    QPointer<QEventLoop> m_modalLoop;
};

// Only dsDragMove is ever raised: a drag asks the site under it at every move.
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// A panel. As a dock site it takes docked controls; as a dock client (DragDock) it can
// be dragged by its uncovered border into a floating window of its own and back.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(bool BevelRaised READ BevelRaised WRITE setBevelRaised)
    Q_PROPERTY(bool DockSite READ DockSite WRITE setDockSite)
    Q_PROPERTY(bool DragDock READ DragDock WRITE setDragDock)

public:
    explicit TPanel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &c);
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    // The docked dimension; the parent's layout is redone at once.
    int Height() const { return height(); }
    void setHeight(int h);
    int Width() const { return width(); }
    void setWidth(int w);
    bool BevelRaised() const { return m_raised; }
    void setBevelRaised(bool raised);

    bool DockSite() const { return m_dockSite; }
    void setDockSite(bool on) { m_dockSite = on; }
    bool DragDock() const { return m_dragDock; }
    void setDragDock(bool on) { m_dragDock = on; }

    // Docks this panel into `site`, filling it; a floating window it leaves is closed.
    void ManualDock(TPanel *site);
    // Takes this panel out into a floating window whose top left is at `globalPos`.
    void ManualFloat(const QPoint &globalPos);
    bool Floating() const;
    // Asks the site's OnDockOver whether it takes `source`; false without a handler.
    bool acceptsDock(TPanel *source, const QPoint &pos, TDragState state);
    // The dock site under `globalPos`, if any, as a drag would find it.
    static TPanel *dockSiteAt(const QPoint &globalPos);

signals:
    void OnClick(QObject *sender);
    void OnDockOver(QObject *sender, QObject *source, int x, int y, TDragState state, bool &accept);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    TColor m_color = clBtnFace;
    bool m_raised = true;
    bool m_dockSite = false;
    bool m_dragDock = false;
    QPointer<TPanel> m_homeSite;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
};

// Drags the size of the control docked next to it.
class TSplitter : public QWidget
{
    Q_OBJECT

public:
    TSplitter(Qt::Orientation orientation, QWidget *parent);
    // `sign` is +1 when the control grows in the drag direction (left/top docked), -1 otherwise.
    void setControl(QWidget *control, int sign);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QPointer<QWidget> m_control;
    int m_sign = 1;
    int m_pressPos = 0;
    int m_startSize = 0;
    bool m_dragging = false;
};

class TGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setTitle)

public:
    explicit TGroupBox(QWidget *parent = nullptr);
};

class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TFont Font READ Font WRITE setFont)

public:
    explicit TLabel(QWidget *parent = nullptr);
    // Kept as written, CR LF breaks included.
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    TFont Font() const { return m_font; }
    void setFont(const TFont &font);

signals:
    void OnClick(QObject *sender);
    void OnMouseEnter(QObject *sender);
    void OnMouseLeave(QObject *sender);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_caption;
    TFont m_font;
};

class TButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)

public:
    explicit TButton(QWidget *parent = nullptr);

signals:
    void OnClick(QObject *sender);
};

class TCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
    Q_PROPERTY(Lcl::TCheckBoxState State READ State WRITE setState)
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

public:
    explicit TCheckBox(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    TCheckBoxState State() const;
    void setState(TCheckBoxState s);
    QString Hint() const { return m_hint; }
    void setHint(const QString &h);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool on);

signals:
    // Every change of the checked state, from the user or from code.
    void OnChange(QObject *sender);

private:
    QString m_hint;
    bool m_showHint = false;
};
