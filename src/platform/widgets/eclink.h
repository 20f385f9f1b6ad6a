// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>

// A label that opens its Link, as a mail address, a web address or a local file.
class TECLink : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString Link READ Link WRITE setLink)
    Q_PROPERTY(TLinkType LinkType READ LinkType WRITE setLinkType)

public:
    enum TLinkType { eltFile, eltMail, eltWWW };
    Q_ENUM(TLinkType)

    explicit TECLink(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    QString Link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    TLinkType LinkType() const { return m_linkType; }
    void setLinkType(TLinkType type) { m_linkType = type; }

    // Empty for an empty Link.
    QUrl targetUrl() const;
    // Hands the target to the desktop; returns whether anything took it.
    bool open() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_link;
    TLinkType m_linkType = eltWWW;
    bool m_pressed = false;
};
