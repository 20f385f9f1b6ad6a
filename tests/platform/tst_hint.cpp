// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"
#include "platform/widgets/editbutton.h"
#include "platform/widgets/pagecontrol.h"

#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// One kind of control with a hint: how to set the hint, show it, and read the tip it shows.
struct HintedControl
{
    // Keeps the control alive. The functions below capture raw pointers to it or its parts, so
    // they may be called only as long as this struct exists.
    std::unique_ptr<QWidget> owner;
    std::function<void(const QString &)> setHint;
    std::function<void(bool)> setShown;
    std::function<QString()> toolTip;
};

// For controls that hold the hint, the permission and the tip in one object. T needs a default
// constructor, setHint() and setShowHint().
template<typename T> HintedControl plain()
{
    auto *w = new T;
    return {std::unique_ptr<QWidget>(w), [w](const QString &h) { w->setHint(h); },
            [w](bool on) { w->setShowHint(on); }, [w] { return w->toolTip(); }};
}

// Here the three are spread out: the hint is set on the page, the permission on the accordion, and
// the tip is read from the page's header.
HintedControl accordionPage()
{
    auto *accordion = new TECAccordion;
    TAccordionItem *item = accordion->AddItem(QStringLiteral("Accord_A"));
    return {std::unique_ptr<QWidget>(accordion), [item](const QString &h) { item->setHint(h); },
            [accordion](bool on) { accordion->setShowHint(on); },
            [accordion] { return accordion->header(0)->toolTip(); }};
}

// The sheet holds both hint and permission, but the tip appears on its tab, so it is read from the
// page control.
HintedControl tabSheet()
{
    auto *pages = new TPageControl;
    auto *sheet = new TTabSheet;
    pages->addPage(sheet);
    return {std::unique_ptr<QWidget>(pages), [sheet](const QString &h) { sheet->setHint(h); },
            [sheet](bool on) { sheet->setShowHint(on); }, [pages] { return pages->tabToolTip(0); }};
}

} // namespace

// Lets the factory function travel through a test data column, which stores its values by
// meta-type.
Q_DECLARE_METATYPE(std::function<HintedControl()>)

class TstHint : public QObject
{
    Q_OBJECT
private slots:
    // Every control shows its hint by the same rule.
    void shownOnlyWhereHintsAreShown_data()
    {
        QTest::addColumn<std::function<HintedControl()>>("make");
        // The wrapping is spelled out because a streamed value must have exactly the column's
        // type; a bare function name would not match.
        QTest::newRow("check box") << std::function<HintedControl()>(plain<TCheckBox>);
        QTest::newRow("switch") << std::function<HintedControl()>(plain<TECSwitch>);
        QTest::newRow("edit button") << std::function<HintedControl()>(plain<TEditButton>);
        QTest::newRow("accordion page") << std::function<HintedControl()>(accordionPage);
        QTest::newRow("tab sheet") << std::function<HintedControl()>(tabSheet);
    }
    void shownOnlyWhereHintsAreShown()
    {
        QFETCH(std::function<HintedControl()>, make);
        const HintedControl c = make();
        // Set explicitly so that the result does not hang on each control's default.
        c.setShown(false);
        c.setHint(QStringLiteral("first line\r\nsecond line"));
        QCOMPARE(c.toolTip(), QString());
        c.setShown(true);
        // A CR LF pair becomes one LF, and the hint set while hidden appears as soon as showing is
        // allowed.
        QCOMPARE(c.toolTip(), QStringLiteral("first line\nsecond line"));
        // Changed while shown, so the tip must follow at once. Only the pair is folded: a lone CR
        // and a lone LF stay as they are.
        c.setHint(QStringLiteral("lone\rCR and\nLF"));
        QCOMPARE(c.toolTip(), QStringLiteral("lone\rCR and\nLF"));
        c.setShown(false);
        QCOMPARE(c.toolTip(), QString());
    }
};

TETRALINE_TEST(TstHint);
#include "tst_hint.moc"
