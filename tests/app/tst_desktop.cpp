// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/uabout.h"
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/testutils.h"
#include "platform/widgets/eclink.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

struct Caption
{
    QString widget;
    QString text;
    int needed = 0;
    int available = 0;
};

// The width a control needs to show `text` whole where its style puts the text.
int neededWidth(QWidget *w, const QString &text)
{
    const QFontMetrics fm(w->font());
    if (qobject_cast<QGroupBox *>(w))
        return fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(u' ') + 8;
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(check);
        const QRect text = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
        return fm.horizontalAdvance(text.isEmpty() ? QString() : check->text()) + check->width() -
               text.width();
    }
    if (qobject_cast<QPushButton *>(w))
        return fm.horizontalAdvance(text) + 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin);
    auto *label = qobject_cast<QLabel *>(w);
    return fm.horizontalAdvance(text) + 2 * label->margin() + 2 * label->frameWidth();
}

// Every caption laid out in `window`: check boxes, labels, buttons and group boxes.
QList<Caption> captions(QWidget *window)
{
    QList<Caption> result;
    const auto add = [&result](QWidget *w, const QString &text) {
        if (!text.isEmpty())
            result.append({w->objectName(), text, neededWidth(w, text), w->width()});
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            add(w, check->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            add(w, group->title());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            add(w, button->text());
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            add(w, label->text());
        }
    }
    return result;
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void captionsFit();
    void aboutBox();
};

void TestDesktop::captionsFit()
{
    AppFixture app;
    // A missing font would fall back to a wider one.
    QCOMPARE(QFontInfo(FmMain->font()).family(), QStringLiteral("DejaVu Sans Condensed"));
    const QList<Caption> all = captions(FmMain) + captions(FmAbout);
    QVERIFY(all.size() > 40);
    QStringList cut;
    for (const Caption &c : all) {
        if (c.needed > c.available)
            cut << c.widget + ": \"" + c.text + "\" needs " + QString::number(c.needed) +
                       " px of " + QString::number(c.available);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

void TestDesktop::aboutBox()
{
    AppFixture app;
    const Qt::WindowFlags flags = FmAbout->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(FmAbout->minimumSize(), FmAbout->maximumSize());
    QCOMPARE(FmAbout->Label_Version->text(), QStringLiteral("Version 0.0.2.25"));
    QVERIFY(FmAbout->Label_Version->geometry().bottom() < FmAbout->height());
    QVERIFY(!FmAbout->Label_Version->geometry().intersects(FmAbout->Button1->geometry()));
    QVERIFY(!FmAbout->Label_Version->geometry().intersects(FmAbout->ECLink1->geometry()));
    for (QWidget *window : {static_cast<QWidget *>(FmMain), static_cast<QWidget *>(FmAbout)})
        QVERIFY(!window->windowIcon().pixmap(32).isNull());
}

TETRALINE_TEST(TestDesktop);
#include "tst_desktop.moc"
