// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linecontrol.h"

#include "app/linetestwindow.h"
#include "app/options.h"
#include "app/umain.h"
#include "connection/reconnect.h"
#include "platform/serial/lazserial.h"
#include "platform/serial/lazseriallink.h"
#include "platform/serial/linetest.h"
#include "platform/textview/lineview.h"
#include "platform/widgets/ecaccordion.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows modem lines, outputs, traffic and error counts of the Connections in one window, and ties
// a line test, reconnecting and menu entries to the same ports. A timer drives refresh(), which
// reads the ports and rewrites the columns, while clicks on DTR, RTS and the break button go
// straight to the port. The test engine calls back twice: prepareTest() hands it a link before a
// start, and testFinished() puts its summary into the log. addLineTools() puts it all together and
// needs a main window whose Connections, log and accordion pages already exist.
constexpr const char *kInputNames[] = {"CTS", "DSR", "RI", "CD"};
// The ModemInputs bits, in the order above.
constexpr int kInputBits[] = {16, 32, 64, 128};
// These serve both as keys into LineErrors() and as the last part of the labels' object names.
// kErrorTexts must keep the same order, because one row index is used for both.
constexpr const char *kErrorKeys[] = {"frame", "overrun", "parity", "brk", "buf_overrun"};
constexpr const char *kErrorTexts[] = {"Frame errors", "Overruns", "Parity errors", "Breaks",
                                       "Buffer overruns"};

// For Connection A and "CTS" this gives LineControl_A_CTS.
QString itemName(ConnectionId id, const char *what)
{
    return QStringLiteral("LineControl_") + letterOf(id) + QLatin1Char('_') + QLatin1String(what);
}

// Returns the widget it was given, so that creating, naming and storing it fit in one expression.
template<typename W> W *named(W *w, ConnectionId id, const char *what)
{
    w->setObjectName(itemName(id, what));
    w->setAccessibleName(conName(id) + QLatin1Char(' ') + QLatin1String(what));
    return w;
}

QString traffic(qint64 bytes, qint64 rate)
{
    return QString::number(bytes) + QStringLiteral(" B, ") + QString::number(rate) +
           QStringLiteral(" B/s");
}

} // namespace

// Keeps references to the Connections and the log, so both must outlive this window.
LineControl::LineControl(const Connections &connections, LineView &log, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_connections(connections)
    , m_log(log)
    , m_test(new LineTest(this))
{
    setObjectName(QStringLiteral("LineControl"));
    setWindowTitle(QStringLiteral("Line control"));
    setAccessibleName(windowTitle());
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &LineControl::refresh);

    auto *grid = new QGridLayout;
    // The empty text is the row of the break button, which carries its own caption.
    const QStringList rows = {QStringLiteral("CTS"),
                              QStringLiteral("DSR"),
                              QStringLiteral("RI"),
                              QStringLiteral("CD"),
                              QStringLiteral("DTR"),
                              QStringLiteral("RTS"),
                              QString(),
                              QStringLiteral("In"),
                              QStringLiteral("Out")};
    // Grid row 0 is left for the Connection names, so CTS goes to row 1 and Out to row 9.
    // buildColumn() uses the same row numbers as constants and has to change along with this list.
    for (int r = 0; r < rows.size(); ++r)
        grid->addWidget(new QLabel(rows.at(r), this), r + 1, 0);
    // With nine rows above, e = 0 lands in grid row 9 + 0 + 1 = 10, where buildColumn() puts the
    // first error count.
    for (int e = 0; e < 5; ++e)
        grid->addWidget(new QLabel(QLatin1String(kErrorTexts[e]), this), int(rows.size()) + e + 1,
                        0);
    setLayout(new QVBoxLayout);
    // The grid has to be the first item of the layout, because buildColumn() fetches it as item 0.
    layout()->addItem(grid);
    for (const Connection &c : m_connections)
        buildColumn(c, int(c.id));

    m_test->setObjectName(QStringLiteral("LineTest"));
    // In this window the ends of a test are Connection letters, which prepareTest() turns into
    // ports.
    m_test->setFrom(QStringLiteral("A"));
    m_test->setTo(QStringLiteral("B"));
    connect(m_test, &LineTest::aboutToStart, this, &LineControl::prepareTest);
    connect(m_test, &LineTest::finished, this, &LineControl::testFinished);
    m_testWindow = new LineTestWindow(m_test, this);
    auto *open = new QPushButton(QStringLiteral("Line test…"), this);
    open->setObjectName(QStringLiteral("LineControl_LineTest"));
    open->setAccessibleName(QStringLiteral("Line test"));
    connect(open, &QPushButton::clicked, this, [this] {
        m_testWindow->show();
        m_testWindow->raise();
        m_testWindow->activateWindow();
    });
    layout()->addWidget(open);
    refresh();
    // Laid out now, so that its texts have their room before it is first shown.
    adjustSize();
}

LineControl::~LineControl()
{
    // The engine must not report into a window that is going.
    m_test->disconnect(this);
}

// Fills one grid column and the matching entry of m_columns. The index is the Connection's id,
// which refresh() uses again to find the entry.
void LineControl::buildColumn(const Connection &c, int column)
{
    const auto grid = static_cast<QGridLayout *>(layout()->itemAt(0)->layout());
    Column &col = m_columns[size_t(column)];
    // Grid column 0 holds the row labels.
    const int x = column + 1;
    grid->addWidget(new QLabel(conName(c.id), this), 0, x);
    for (int i = 0; i < 4; ++i) {
        // An indicator: it shows the line and takes no input.
        auto *box = named(new QCheckBox(this), c.id, kInputNames[i]);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(box, i + 1, x);
        col.inputs[size_t(i)] = box;
    }
    col.dtr = named(new QCheckBox(this), c.id, "DTR");
    col.rts = named(new QCheckBox(this), c.id, "RTS");
    TLazSerial *serial = c.Serial;
    // clicked comes from the user, not from setChecked(), so the polling in refreshColumn() can
    // update the box without writing to the port. The refresh afterwards shows the state the port
    // reports, whatever was clicked.
    connect(col.dtr, &QCheckBox::clicked, this, [this, serial](bool on) {
        serial->setDTR(on);
        refresh();
    });
    connect(col.rts, &QCheckBox::clicked, this, [this, serial](bool on) {
        serial->setRTS(on);
        refresh();
    });
    grid->addWidget(col.dtr, 5, x);
    grid->addWidget(col.rts, 6, x);
    col.breakButton = named(new QPushButton(QStringLiteral("Send break"), this), c.id, "Break");
    connect(col.breakButton, &QPushButton::clicked, serial, &TLazSerial::sendBreak);
    grid->addWidget(col.breakButton, 7, x);
    col.in = named(new QLabel(this), c.id, "In");
    col.out = named(new QLabel(this), c.id, "Out");
    grid->addWidget(col.in, 8, x);
    grid->addWidget(col.out, 9, x);
    for (int e = 0; e < 5; ++e) {
        col.errors[size_t(e)] = named(new QLabel(this), c.id, kErrorKeys[e]);
        grid->addWidget(col.errors[size_t(e)], 10 + e, x);
    }
}

void LineControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read at once, as the first tick of the timer comes an interval later.
    refresh();
    m_poll.start();
}

void LineControl::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
}

void LineControl::refresh()
{
    for (const Connection &c : m_connections)
        refreshColumn(c, m_columns[size_t(c.id)]);
}

void LineControl::refreshColumn(const Connection &c, Column &col)
{
    const TLazSerial *serial = c.Serial;
    const bool open = serial->Active();
    // A closed port counts as 0, which clears all four input boxes. With 48 = 16 + 32, CTS and DSR
    // are checked.
    const int inputs = open ? serial->ModemInputs() : 0;
    for (int i = 0; i < 4; ++i)
        col.inputs[size_t(i)]->setChecked(inputs & kInputBits[i]);
    col.dtr->setEnabled(open);
    col.rts->setEnabled(open);
    col.breakButton->setEnabled(open);
    col.dtr->setChecked(open && serial->DTR());
    col.rts->setChecked(open && serial->RTS());

    const qint64 in = serial->BytesReceived();
    const qint64 out = serial->BytesSent();
    // The counts start again at each switch-on.
    if (!col.sampled.isValid() || in < col.lastIn || out < col.lastOut) {
        // The meters take their times from this clock, so clock and meters restart together. The
        // current count then becomes the first sample, at about 0 ms, and bytes from before do not
        // count as a burst.
        col.sampled.start();
        col.rateIn.reset();
        col.rateOut.reset();
    }
    col.lastIn = in;
    col.lastOut = out;
    col.rateIn.add(col.sampled.elapsed(), in);
    col.rateOut.add(col.sampled.elapsed(), out);
    // After the port closes its totals stay visible, but the rate is shown as 0.
    col.in->setText(traffic(in, open ? col.rateIn.rate() : 0));
    col.out->setText(traffic(out, open ? col.rateOut.rate() : 0));

    // A closed port shows a dash. On an open one, a missing key gives "n/a", which keeps a count
    // that is not available apart from a real 0.
    const QVariantMap errors = open ? serial->LineErrors() : QVariantMap();
    for (int e = 0; e < 5; ++e) {
        const QVariant n = errors.value(QLatin1String(kErrorKeys[e]));
        col.errors[size_t(e)]->setText(!open         ? QStringLiteral("–")
                                       : n.isValid() ? n.toString()
                                                     : QStringLiteral("n/a"));
    }
}

// Makes a new link for the test about to start, from the letters chosen at that moment. If either
// end is not an open port, the test is left with no link.
void LineControl::prepareTest()
{
    const auto find = [this](const QString &letter) -> const Connection * {
        for (const Connection &c : m_connections) {
            if (letter == QString(letterOf(c.id)) && c.Serial->Active())
                return &c;
        }
        return nullptr;
    };
    const Connection *from = find(m_test->From());
    const Connection *to = find(m_test->To());
    // The test lets go of the old link before it is destroyed, so it does not hold a dangling
    // pointer.
    m_test->setLink(nullptr);
    m_link.reset();
    if (!from || !to)
        return;
    m_link = std::make_unique<LazSerialLineTestLink>(from->Serial, to->Serial);
    m_test->setLink(m_link.get());
    // The sender's port supplies the line format for the test.
    m_test->setLineFormat(lineFormatOf(*from->Serial));
}

void LineControl::testFinished()
{
    m_log.appendLine(m_test->summary());
}

void addLineTools(TFmMain &window)
{
    // A child of the main window, which therefore deletes it.
    auto *control = new LineControl(window.connections(), *window.Mem_Messages, &window);
    const auto show = [control] {
        control->show();
        control->raise();
        control->activateWindow();
    };
    OptionsStore *options = optionsOf(&window);
    for (const Connection &c : window.connections()) {
        TLazSerial *serial = c.Serial;
        // Restored before its menu entry reads it.
        if (options)
            options->add(serial->objectName(), "AutoReconnect");
        new Reconnector(c, *window.Mem_Messages, &window);
        const QString letter = letterOf(c.id);
        // The shortcut is the window's own (below); the text only shows it.
        auto *open = new QAction(QStringLiteral("Line control…\tCtrl+L"), c.Accord);
        open->setObjectName(QStringLiteral("Act_") + letter + QStringLiteral("_LineControl"));
        QObject::connect(open, &QAction::triggered, control, show);
        c.Accord->addAction(open);
        auto *reconnect = new QAction(QStringLiteral("Auto-reconnect"), c.Accord);
        reconnect->setObjectName(QStringLiteral("Act_") + letter +
                                 QStringLiteral("_AutoReconnect"));
        reconnect->setCheckable(true);
        // Set before the connection below is made, so showing the current state does not write it
        // back to the port.
        reconnect->setChecked(serial->AutoReconnect());
        QObject::connect(reconnect, &QAction::toggled, serial, &TLazSerial::setAutoReconnect);
        c.Accord->addAction(reconnect);
        // With this policy Qt builds the page's context menu from the actions added to it.
        c.Accord->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // Beside the window's own key handler, which leaves every key to others as well.
    QObject::connect(&window, &TForm::OnKeyDown, control,
                     [show](QObject *, int &key, Qt::KeyboardModifiers mods) {
                         // The modifiers must match exactly, so Ctrl+Shift+L does nothing here.
                         // The key is left unchanged for other handlers.
                         if (key == Qt::Key_L && mods == Qt::ControlModifier)
                             show();
                     });
}
