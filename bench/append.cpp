// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one appended line by the number of lines the view already holds.
#include "benches.h"
#include "benchutil.h"

#include "platform/textview/textview.h"
#include "platform/widgets/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <malloc.h>

using namespace bench;

namespace {

constexpr int kBatch = 1000;
constexpr int kRepeats = 21;

// A 66-character log line, as the figures of the old memo were taken with.
QString logLine(int n)
{
    return QStringLiteral("ReadCount : %1 and some more text to make it 66 characters long")
        .arg(n, 4, 10, QLatin1Char('0'))
        .left(66);
}

// The memo as the log used it before the view: each line inserted at the end with a
// break after it, following the tail while at the bottom.
struct MemoLog
{
    TMemo memo;

    void appendLine(const QString &line)
    {
        QScrollBar *bar = memo.verticalScrollBar();
        const bool atBottom = bar->value() == bar->maximum();
        QTextCursor cursor(memo.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(line + QLatin1Char('\n'));
        if (atBottom)
            bar->setValue(bar->maximum());
    }
    qsizetype lineCount() const { return memo.document()->blockCount() - 1; }
    void clear() { memo.clear(); }
};

template<typename View> void fill(View &view, qsizetype lines)
{
    const QByteArray line = linePattern(64).left(62);
    if constexpr (std::is_same_v<View, TTextView>) {
        while (view.lineCount() < lines)
            view.appendBytes(line);
    } else {
        while (view.lineCount() < lines)
            view.appendLine(QString::fromLatin1(line));
    }
}

// Median seconds per line of a batch appended at `lines`, the frames it causes included.
template<typename View> double costAt(View &view, qsizetype lines, int repeats)
{
    std::vector<double> costs;
    for (int r = 0; r < repeats; ++r) {
        if (view.lineCount() > lines + lines / 20 + kBatch || view.lineCount() < lines) {
            view.clear();
            fill(view, lines);
        }
        QApplication::processEvents();
        const double t0 = now();
        for (int i = 0; i < kBatch; ++i) {
            view.appendLine(logLine(i));
            if (i % 100 == 99)
                QApplication::processEvents();
        }
        costs.push_back((now() - t0) / kBatch);
    }
    std::sort(costs.begin(), costs.end());
    return costs[costs.size() / 2];
}

} // namespace

int benchAppend()
{
    const qsizetype top = qsizetype(envNumber("BENCH_APPEND_MAX_LINES", 10000000));
    TTextView view;
    // All of it kept: this measures appends at every size, not the scrollback budget.
    view.setScrollbackBytes(std::numeric_limits<qint64>::max());
    view.resize(640, 400);
    view.show();
    const std::vector<qsizetype> levels{10, 10000, 1000000, top};
    std::vector<double> costs;
    qint64 rssBefore = 0;
    for (const qsizetype lines : levels) {
        if (lines == top) {
            view.clear();
            malloc_trim(0);
            rssBefore = residentBytes();
        }
        costs.push_back(costAt(view, lines, kRepeats));
        print(QStringLiteral("append.at_%1_lines").arg(lines), costs.back() * 1e6,
              QStringLiteral("us/line"), 0, {}, QStringLiteral("<= 2 us/line"),
              int(costs.back() * 1e6 <= 2));
    }
    print(QStringLiteral("append.cost_ratio_last_to_first"), costs.back() / costs.front(),
          QStringLiteral("x"), 0, {}, QStringLiteral("<= 1.2"),
          int(costs.back() / costs.front() <= 1.2), {{QStringLiteral("lines_last"), double(top)}});

    const LineStore &store = view.store();
    const double grown = double(residentBytes() - rssBefore);
    const double bound = 1.5 * double(store.byteCount()) + 16.0 * double(store.lineCount());
    print(QStringLiteral("append.memory_at_%1_lines").arg(store.lineCount()), grown,
          QStringLiteral("B"), bound, QStringLiteral("1.5 B per char + 16 B per line"),
          QStringLiteral("<= reference"), int(grown <= bound),
          {{QStringLiteral("bytes_per_line"), grown / double(store.lineCount())},
           {QStringLiteral("chars"), double(store.byteCount())}});

    // The memo the view replaces, at the first two levels only: it is too slow beyond.
    MemoLog memo;
    memo.memo.resize(640, 400);
    memo.memo.show();
    for (const qsizetype lines : {qsizetype(10), qsizetype(10000)}) {
        const double memoCost = costAt(memo, lines, 3);
        const double viewCost = costs[lines == 10 ? 0 : 1];
        print(QStringLiteral("append.memo_at_%1_lines").arg(lines), memoCost * 1e6,
              QStringLiteral("us/line"), viewCost * 1e6, QStringLiteral("this view"), {}, -1);
    }
    return 0;
}

namespace {

// Peak resident set since the last reset, in bytes.
qint64 peakBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

// Extra memory of copying a whole huge view, and of reading the clipboard back as bytes.
int benchCopy()
{
    const auto bytes = qint64(envNumber("BENCH_COPY_MIB", 512) * 1024 * 1024);
    TTextView view;
    view.setScrollbackBytes(2 * bytes);
    const QByteArray line = linePattern(64).left(62);
    while (qint64(view.store().byteCount()) < bytes)
        view.appendBytes(line);
    view.selectAll();
    const double text = double(view.store().byteCount());
    malloc_trim(0);
    const qint64 before = residentBytes();
    resetPeak();
    view.copy();
    const double copied = double(peakBytes() - before);
    const qint64 held = residentBytes();
    resetPeak();
    const qsizetype read =
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")).size();
    const double pasted = double(peakBytes() - held);
    print(QStringLiteral("copy.peak_extra"), copied / text, QStringLiteral("x the text"), 0, {},
          QStringLiteral("<= about 1"), int(copied / text <= 1.1),
          {{QStringLiteral("text_mib"), text / 1024 / 1024},
           {QStringLiteral("held_after_copy_x"), double(held - before) / text}});
    print(QStringLiteral("copy.read_back_peak_extra"), pasted / text, QStringLiteral("x the text"),
          0, {}, {}, -1, {{QStringLiteral("bytes_read"), double(read)}});
    return 0;
}
