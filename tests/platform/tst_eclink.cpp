// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/widgets/eclink.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

namespace {

// Takes the place of the mail program and the browser for the duration of a test.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in the order opened, so comparing the whole list checks the number of openings as well
    // as the address.
    QList<QUrl> urls;

    // The handler is registered by slot name, which Qt looks up at run time: renaming open() or
    // taking it out of the slots section would still compile, but nothing would be caught.
    UrlCatcher()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Handlers are registered for the whole process with this object as receiver. They have to go
    // before it does, or a later openUrl() would be sent to a destroyed object.
    ~UrlCatcher() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

public slots:
    void open(const QUrl &url) { urls.append(url); }

private:
    // Shared by constructor and destructor so that both cover the same set. A link with a scheme
    // missing here would go to the real desktop program.
    static QStringList schemes()
    {
        return {QStringLiteral("mailto"), QStringLiteral("https"), QStringLiteral("http"),
                QStringLiteral("file")};
    }
};

} // namespace

// The opening tests create a UrlCatcher before the label, drive the label with synthetic input and
// then count or compare what the catcher received. The last test needs no catcher, as it only
// reads the label's appearance.
class TstECLink : public QObject
{
    Q_OBJECT
private slots:
    void target_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("expected");

        // A bare address gains the mailto: scheme; the next row checks that an address which has
        // it already is not given a second one.
        QTest::newRow("mail") << int(TECLink::eltMail) << QStringLiteral("ferrow@example.org")
                              << QUrl(QStringLiteral("mailto:ferrow@example.org"));
        QTest::newRow("mail already prefixed")
            << int(TECLink::eltMail) << QStringLiteral("mailto:ferrow@example.org")
            << QUrl(QStringLiteral("mailto:ferrow@example.org"));
        QTest::newRow("web") << int(TECLink::eltWWW) << QStringLiteral("https://example.org/a?b=c")
                             << QUrl(QStringLiteral("https://example.org/a?b=c"));
        // The space belongs to the path: fromLocalFile() takes it literally, so the expected URL
        // does not depend on percent-encoding.
        QTest::newRow("file") << int(TECLink::eltFile) << QStringLiteral("/tmp/read me.txt")
                              << QUrl::fromLocalFile(QStringLiteral("/tmp/read me.txt"));
    }
    void target()
    {
        QFETCH(int, type);
        QFETCH(QString, link);
        QFETCH(QUrl, expected);

        UrlCatcher catcher;
        TECLink label;
        label.setCaption(link);
        label.setLink(link);
        // The type goes in as an int through the property system, and setProperty() returns false
        // unless LinkType is declared and takes that value. It is set after the link, so the URL
        // has to follow a type that changes later.
        QVERIFY(label.setProperty("LinkType", type));

        QTest::mouseClick(&label, Qt::LeftButton);
        // One click must give exactly one URL; a second opening would make the list longer and
        // fail here.
        QCOMPARE(catcher.urls, QList<QUrl>{expected});
    }

    void activation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("opened");

        // The first column selects the input in activation(), the second is the number of URLs it
        // must open: 1 or 0.
        QTest::newRow("click") << QStringLiteral("click") << 1;
        QTest::newRow("right click") << QStringLiteral("right") << 0;
        QTest::newRow("Return") << QStringLiteral("Return") << 1;
        QTest::newRow("Space") << QStringLiteral("Space") << 1;
        QTest::newRow("Ctrl+Return") << QStringLiteral("Ctrl+Return") << 0;
        QTest::newRow("letter") << QStringLiteral("x") << 0;
    }
    void activation()
    {
        QFETCH(QString, how);
        QFETCH(int, opened);

        UrlCatcher catcher;
        TECLink label;
        label.setLinkType(TECLink::eltMail);
        label.setCaption(QStringLiteral("ferrow@example.org"));
        label.setLink(QStringLiteral("ferrow@example.org"));
        // A click without a position goes to the widget's centre, here (65, 7).
        label.resize(132, 15);

        // Names without a branch of their own, such as the "x" of the letter row, fall through to
        // the last else and press X.
        if (how == QLatin1String("click"))
            QTest::mouseClick(&label, Qt::LeftButton);
        else if (how == QLatin1String("right"))
            QTest::mouseClick(&label, Qt::RightButton);
        else if (how == QLatin1String("Return"))
            QTest::keyClick(&label, Qt::Key_Return);
        else if (how == QLatin1String("Space"))
            QTest::keyClick(&label, Qt::Key_Space);
        else if (how == QLatin1String("Ctrl+Return"))
            QTest::keyClick(&label, Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::keyClick(&label, Qt::Key_X);
        QCOMPARE(catcher.urls.size(), opened);
    }

    void emptyLinkOpensNothing()
    {
        UrlCatcher catcher;
        TECLink label;
        label.setLinkType(TECLink::eltMail);
        label.setCaption(QStringLiteral("nobody"));
        // The caption is set but the link is not, so open() must report failure and not fall back
        // to the caption. The click below takes the same case through the mouse.
        QCOMPARE(label.open(), false);
        QTest::mouseClick(&label, Qt::LeftButton);
        QVERIFY(catcher.urls.isEmpty());
    }

    void looksLikeALink()
    {
        TECLink label;
        // The tags would make a label with automatic format detection render bold text, which is
        // what the format check below guards against.
        label.setCaption(QStringLiteral("<b>a@b</b>"));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(label.font().underline());
        QCOMPARE(label.foregroundRole(), QPalette::Link);
        QCOMPARE(label.focusPolicy(), Qt::StrongFocus);
        // Shown as typed, not as markup.
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.property("Caption").toString(), QStringLiteral("<b>a@b</b>"));
    }
};

// The Q_OBJECT classes are defined in this .cpp, so moc's output has to be included after them;
// without it their meta-object code would be missing at link time.
TETRALINE_TEST(TstECLink);
#include "tst_eclink.moc"
