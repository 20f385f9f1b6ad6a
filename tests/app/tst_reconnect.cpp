// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/umain.h"
#include "common/appfixture.h"
#include "common/ptypair.h"
#include "common/testutils.h"
#include "connection/reconnect.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/ecswitch.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Generous against the once-a-second look at the device.
constexpr int kBack = 10000;

Reconnector *reconnector(ConnectionId id)
{
    const QList<Reconnector *> all = FmMain->findChildren<Reconnector *>();
    return all.value(int(id));
}

bool pointLink(const QString &link, const QString &target)
{
    // Re-pointed in one step, as udev replaces its links: the name is never missing.
    const QString staged = link + QStringLiteral(".new");
    QFile::remove(staged);
    return QFile::link(target, staged) && ::rename(qPrintable(staged), qPrintable(link)) == 0;
}

} // namespace

// A Connection whose device went away comes back by itself when asked to.
class TstReconnect : public QObject
{
    Q_OBJECT

private slots:
    void offByDefault()
    {
        AppFixture app;
        for (ConnectionId id : AllConnections) {
            QVERIFY(!con(id).Serial->AutoReconnect());
            const auto *action = con(id).Accord->findChild<QAction *>(
                QStringLiteral("Act_") + letterOf(id) + QStringLiteral("_AutoReconnect"));
            QVERIFY(action && action->isCheckable() && !action->isChecked());
        }
        auto a = std::make_unique<OpenLine>(ConnectionId::A);
        QVERIFY(a->ok());
        a->pty.closeMaster();
        QTRY_VERIFY(con(ConnectionId::A).Switch->Checked());
        QVERIFY(!reconnector(ConnectionId::A)->watching());
    }

    // Kept in the tools' options file, never in the session file.
    void keptBesideTheSession()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath(QStringLiteral("session.ini"));
        {
            AppFixture app({}, session);
            con(ConnectionId::D)
                .Accord->findChild<QAction *>(QStringLiteral("Act_D_AutoReconnect"))
                ->trigger();
            FmMain->close();
        }
        QVERIFY(!testutils::readFile(session).contains("AutoReconnect"));
        QVERIFY(testutils::readFile(dir.filePath(QStringLiteral("session-options.ini")))
                    .contains("AutoReconnect"));
        AppFixture again({}, session);
        for (ConnectionId id : AllConnections)
            QCOMPARE(con(id).Serial->AutoReconnect(), id == ConnectionId::D);
        QVERIFY(con(ConnectionId::D)
                    .Accord->findChild<QAction *>(QStringLiteral("Act_D_AutoReconnect"))
                    ->isChecked());
    }

    // Through a link that the test re-points to a new pty after the hang-up: the Connection
    // watches the name the user gave, not the node it resolved to at open.
    void reconnectsThroughALink()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyLink"));
        auto first = std::make_unique<PtyPair>();
        QVERIFY(first->isValid());
        QVERIFY(pointLink(link, first->slavePath()));
        AppFixture app;
        const Connection &b = con(ConnectionId::B);
        b.Accord->findChild<QAction *>(QStringLiteral("Act_B_AutoReconnect"))->trigger();
        QVERIFY(b.Serial->AutoReconnect());
        b.Serial->setDevice(link);
        b.Switch->setChecked(false);
        QVERIFY(b.Serial->Active());
        const qsizetype before = app.newLogLines().size();

        first->closeMaster();
        QTRY_VERIFY(b.Switch->Checked());
        QVERIFY(reconnector(ConnectionId::B)->watching());
        QVERIFY(app.newLogLines().contains(QStringLiteral("Con B disconnected")));

        PtyPair second;
        QVERIFY(second.isValid());
        QVERIFY(pointLink(link, second.slavePath()));
        QTRY_VERIFY_WITH_TIMEOUT(b.Serial->Active(), kBack);
        QVERIFY(!reconnector(ConnectionId::B)->watching());
        QCOMPARE(b.Serial->Device(), link);
        QCOMPARE(app.newLogLines().mid(before),
                 (QStringList{"Port " + first->slavePath() + " closed", "Con B disconnected",
                              "Port " + second.slavePath() + " connected",
                              "Con B connected to " + link, "Con B reconnected to " + link}));
        QCOMPARE(b.Accord->ImageIndex(), 1);
        QVERIFY(second.write("back"));
        QTRY_VERIFY(b.Serial->BytesReceived() == 4);
        first.reset();
        b.Switch->setChecked(true);
    }

    // A user who switches on meanwhile, or turns the option off, ends the watch.
    void watchEnds()
    {
        AppFixture app;
        const Connection &c = con(ConnectionId::C);
        c.Serial->setAutoReconnect(true);
        auto line = std::make_unique<OpenLine>(ConnectionId::C);
        QVERIFY(line->ok());
        line->pty.closeMaster();
        QTRY_VERIFY(c.Switch->Checked());
        QVERIFY(reconnector(ConnectionId::C)->watching());
        c.Serial->setAutoReconnect(false);
        QTRY_VERIFY_WITH_TIMEOUT(!reconnector(ConnectionId::C)->watching(), kBack);
    }
};

TETRALINE_TEST(TstReconnect);
#include "tst_reconnect.moc"
