// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/textview/textview.h"

#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// The first change after a quiet spell shows at once. While lines flow, a frame comes when
// the oldest change not yet shown is 33 ms old: no line waits longer than that, so it still
// shows within 50 ms of its arrival on a busy machine, and the gap until the next change
// comes on top of the 33 ms, so frames are fewer than on a fixed 30 Hz clock. Each frame
// costs a scroll and a flush in the window system, so fewer frames are what saves most.
constexpr int kFrameMs = 33;
constexpr int kBarsMs = 100;

// What stands for a byte on screen; 0 where no character shows it well (C1 controls, the
// no-break space, the soft hyphen), which get a hex box instead.
char16_t glyphFor(uchar byte)
{
    if (byte < 0x20)
        return char16_t(0x2400 + byte);
    if (byte == 0x7f)
        return 0x2421;
    if ((byte >= 0x80 && byte <= 0xa0) || byte == 0xad)
        return 0;
    return byte;
}

// A scroll bar repaints on every change of its values, and takes its parents along. This one
// is told of changes only when they show, and catches up before the user touches it.
class ViewScrollBar final : public QScrollBar
{
public:
    ViewScrollBar(Qt::Orientation orientation, std::function<void()> catchUp)
        : QScrollBar(orientation)
        , m_catchUp(std::move(catchUp))
    {}

    // Whether these values draw the bar as its current ones do.
    bool looksAlike(int max, int value, int page) const
    {
        if ((max > 0) != (maximum() > 0) || (value == 0) != (this->value() == 0) ||
            (value == max) != (this->value() == maximum()))
            return false;
        QStyleOptionSlider now;
        initStyleOption(&now);
        QStyleOptionSlider then = now;
        then.maximum = max;
        then.sliderPosition = then.sliderValue = value;
        then.pageStep = page;
        const auto thumb = [this](const QStyleOptionSlider &o) {
            return style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider,
                                           this);
        };
        return thumb(now) == thumb(then);
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
            m_catchUp();
            break;
        default:
            break;
        }
        return QScrollBar::event(event);
    }

private:
    std::function<void()> m_catchUp;
};

} // namespace

// One clock for every view: the frames of all views that changed are made together, so the
// window repaints once per frame however many views and ports are busy.
class TextViewFrames final : public QObject
{
public:
    static TextViewFrames &instance()
    {
        if (!s_frames)
            s_frames = new TextViewFrames(qApp);
        return *s_frames;
    }
    static void forgetView(TTextView *view)
    {
        if (s_frames)
            s_frames->m_pending.removeAll(view);
    }
    static bool isPending(const TTextView *view)
    {
        return s_frames && s_frames->m_pending.contains(view);
    }

    void request(TTextView *view)
    {
        if (!m_pending.contains(view))
            m_pending.append(view);
        if (m_timer.isActive())
            return;
        const bool quiet = !m_sinceFrame.isValid() || m_sinceFrame.elapsed() >= kFrameMs;
        m_timer.start(quiet ? 0 : kFrameMs, Qt::PreciseTimer, this);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId())
            return QObject::timerEvent(event);
        m_timer.stop();
        m_sinceFrame.start();
        const QList<TTextView *> views = std::exchange(m_pending, {});
        for (TTextView *view : views)
            view->sync();
    }

private:
    using QObject::QObject;
    ~TextViewFrames() override { s_frames = nullptr; }

    static inline TextViewFrames *s_frames = nullptr;
    QList<TTextView *> m_pending;
    QBasicTimer m_timer;
    QElapsedTimer m_sinceFrame;
};

qint64 TTextView::physicalMemory()
{
#ifdef Q_OS_UNIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0)
        return qint64(pages) * size;
#elif defined(Q_OS_WIN)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        return qint64(status.ullTotalPhys);
#endif
    return std::numeric_limits<qint64>::max();
}

TTextView::TTextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    const auto catchUp = [this] { updateScrollBars(true); };
    setVerticalScrollBar(new ViewScrollBar(Qt::Vertical, catchUp));
    setHorizontalScrollBar(new ViewScrollBar(Qt::Horizontal, catchUp));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_follow = value >= verticalScrollBar()->maximum();
        if (value != m_top) {
            m_top = value;
            viewport()->update();
        }
    });
    m_store.setByteBudget(quint64(kDefaultScrollback));
    updateMetrics();
    applyColors();
}

TTextView::~TTextView()
{
    // The program ends: the last line is as complete as it will get.
    if (m_openLine && m_splitLineSink)
        m_splitLineSink(openSplitLine());
    TextViewFrames::forgetView(this);
}

QStringList TTextView::Lines() const
{
    QStringList lines;
    lines.reserve(m_store.lineCount());
    for (qsizetype i = 0; i < m_store.lineCount(); ++i)
        lines.append(QString::fromLatin1(m_store.line(i)));
    return lines;
}

void TTextView::setLines(const QStringList &lines)
{
    endSplitLine();
    m_store.clear();
    for (const QString &line : lines)
        m_store.append(QStringView(line));
    m_anchor = m_cursor = {};
    m_follow = true;
    m_top = 0;
    m_shown = 0;
    m_dropped = 0;
    viewport()->update();
    appended();
}

void TTextView::setColor(TColor c)
{
    m_color = c;
    applyColors();
}

void TTextView::setFont(const TFont &font)
{
    m_font = font;
    // Font change events bring the metrics up to date.
    QWidget::setFont(font.toQFont(QApplication::font(this)));
    applyColors();
}

void TTextView::setScrollbackBytes(qint64 bytes)
{
    m_store.setByteBudget(quint64(std::clamp<qint64>(bytes, 1, physicalMemory())));
    appended();
}

void TTextView::appendLine(const QString &line)
{
    endSplitLine();
    m_store.append(QStringView(line));
    if (m_paused)
        m_pausedBytes += line.size();
    appended();
}

void TTextView::appendBytes(QByteArrayView bytes)
{
    endSplitLine();
    m_store.append(bytes);
    if (m_paused)
        m_pausedBytes += bytes.size();
    appended();
}

int TTextView::lineCount() const
{
    return int(std::min<qsizetype>(m_store.lineCount(), INT_MAX));
}

void TTextView::clear()
{
    endSplitLine();
    m_store.clear();
    m_pausedBytes = 0;
    m_anchor = m_cursor = {};
    m_follow = true;
    m_top = 0;
    m_shown = 0;
    m_dropped = 0;
    sync();
}

// Shown at the next frame of the shared clock; a hidden view catches up when shown.
void TTextView::appended()
{
    if (m_store.droppedLines() != m_dropped)
        linesDropped();
    if (isVisible())
        TextViewFrames::instance().request(this);
}

// Rows keep showing the lines they showed; positions in dropped lines move to the first kept.
void TTextView::linesDropped()
{
    const qsizetype gone = m_store.droppedLines() - m_dropped;
    const qsizetype shift = gone - (m_dropped == 0 ? 1 : 0);
    m_dropped = m_store.droppedLines();
    if (m_hexView) {
        // Hex rows realign to the first byte kept.
        m_anchor = m_cursor = {};
        m_shown = 0;
        viewport()->update();
        if (!m_follow)
            updateScrollBars(true);
        return;
    }
    for (Position *pos : {&m_anchor, &m_cursor})
        *pos = pos->line >= gone ? Position{pos->line - gone, pos->column} : Position{};
    m_shown = std::max<qsizetype>(0, m_shown - shift);
    if (m_top - shift <= 0) {
        // The note, or lines that were on screen, changed.
        m_top = 0;
        viewport()->update();
    } else {
        m_top -= shift;
    }
    if (!m_follow) {
        updateScrollBars(true);
        verticalScrollBar()->setValue(int(std::min<qsizetype>(m_top, INT_MAX)));
    }
}

void TTextView::sync()
{
    TextViewFrames::forgetView(this);
    if (m_paused) {
        viewport()->update(pausedNoteRect());
        return;
    }
    const qsizetype oldTop = m_top;
    const int page = visibleLines();
    if (m_follow)
        m_top = std::max<qsizetype>(0, rowCount() - page);
    // Lines never change once shown: move what is on screen and paint only what is new,
    // from the first line that was not whole on screen before. Only the newest of split
    // lines or hex rows may still grow.
    const qsizetype shift = m_top - oldTop;
    const qsizetype growing = m_split || m_hexView ? 1 : 0;
    if (shift >= 0 && shift < page && m_shown - growing >= oldTop) {
        if (shift > 0)
            viewport()->scroll(0, -int(shift) * m_lineHeight);
        const qsizetype fresh = std::min(m_shown - growing, oldTop + page) - m_top;
        const int y = kTopMargin + int(std::max<qsizetype>(fresh, 0)) * m_lineHeight;
        if (y < viewport()->height())
            viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
    } else {
        viewport()->update();
    }
    m_shown = rowCount();
    // While lines flow a thumb that moves does so a few times a second.
    const qint64 sinceBars = m_sinceBars.isValid() ? m_sinceBars.elapsed() : kBarsMs;
    if (sinceBars >= kBarsMs)
        updateScrollBars(false);
    else if (!m_barsTimer.isActive())
        m_barsTimer.start(int(kBarsMs - sinceBars), this);
}

// Only changes that move a thumb by a pixel reach the bars, unless `force`d.
void TTextView::updateScrollBars(bool force)
{
    m_barsTimer.stop();
    m_sinceBars.start();
    auto *v = static_cast<ViewScrollBar *>(verticalScrollBar());
    const int page = visibleLines();
    const int top = int(std::clamp<qsizetype>(rowCount() - page, 0, INT_MAX));
    const int value = m_follow ? top : std::min(v->value(), top);
    if (force || !v->looksAlike(top, value, page)) {
        const bool follow = m_follow;
        v->setPageStep(page);
        v->setSingleStep(1);
        v->setRange(0, top);
        if (follow) {
            v->setValue(top);
            m_top = top;
        }
    }

    auto *h = static_cast<ViewScrollBar *>(horizontalScrollBar());
    const qreal content = qreal(maxRowLength()) * m_widest + 2 * kMargin;
    const int width = viewport()->width();
    const int hMax = int(std::clamp<qreal>(std::ceil(content) - width, 0, INT_MAX / 2));
    const int hPage = std::max(1, width);
    if (force || !h->looksAlike(hMax, std::min(h->value(), hMax), hPage)) {
        h->setPageStep(hPage);
        h->setSingleStep(std::max(1, int(m_widest)));
        h->setRange(0, hMax);
    }
}

int TTextView::visibleLines() const
{
    return std::max(1, (viewport()->height() - kTopMargin) / m_lineHeight);
}

void TTextView::updateMetrics()
{
    // Without kerning and shaping a line is as wide as its characters, so columns map to
    // x by sums alone.
    m_drawFont = font();
    m_drawFont.setKerning(false);
    m_drawFont.setStyleStrategy(
        QFont::StyleStrategy(m_drawFont.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetricsF fm(m_drawFont);
    m_lineHeight = std::max(1, int(std::ceil(fm.lineSpacing())));
    m_ascent = int(std::ceil(fm.ascent()));

    m_hexFont = m_drawFont;
    m_hexFont.setPixelSize(std::max(6, int(fm.height() * 0.5)));
    const qreal hexWidth = QFontMetricsF(m_hexFont).horizontalAdvance(QStringLiteral("00")) + 3;

    m_rawFont = QRawFont::fromFont(m_drawFont);
    m_widest = 1;
    for (int b = 0; b < 256; ++b) {
        char16_t glyph = glyphFor(uchar(b));
        if (glyph > 0xff && !fm.inFontUcs4(glyph))
            glyph = 0;
        m_glyph[size_t(b)] = glyph;
        // Index 0 is the face's "missing" glyph.
        const QChar c(glyph);
        quint32 index = 0;
        int count = 1;
        if (!glyph || !m_rawFont.isValid() ||
            !m_rawFont.glyphIndexesForChars(&c, 1, &index, &count))
            index = 0;
        m_glyphIndex[size_t(b)] = index;
        m_advance[size_t(b)] = glyph ? fm.horizontalAdvance(QChar(glyph)) : hexWidth;
        m_widest = std::max(m_widest, m_advance[size_t(b)]);
    }
    m_uniform = std::all_of(m_advance.begin(), m_advance.end(),
                            [this](qreal a) { return a == m_advance[0]; });
    sync();
}

void TTextView::applyColors()
{
    const QPalette base = QApplication::palette(this);
    m_background = toQColor(m_color, base, base.color(QPalette::Base));
    m_text = toQColor(m_font.Color, base, base.color(QPalette::Text));
    viewport()->update();
}

bool TTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Ours, as a memo's: no shortcut of the window takes them away.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void TTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars(true);
}

void TTextView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    sync();
}

// Vertical moves repaint where the first line changes.
void TTextView::scrollContentsBy(int dx, int)
{
    if (dx != 0)
        viewport()->update();
}

void TTextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_barsTimer.timerId()) {
        // While lines flow the bars catch up in the coming frame rather than in a flush of
        // their own.
        if (!m_paused && TextViewFrames::isPending(this))
            m_barsTimer.stop();
        else
            updateScrollBars(false);
    } else if (event->timerId() == m_dragTimer.timerId()) {
        dragTo(m_dragPoint);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

qreal TTextView::columnX(qsizetype line, qsizetype column) const
{
    if (m_uniform)
        return qreal(column) * m_advance[0];
    QByteArray bytes;
    copyRow(line, 0, column, bytes);
    qreal x = 0;
    for (const char c : std::as_const(bytes))
        x += advanceOf(uchar(c));
    return x;
}

void TTextView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), m_background);
    p.setFont(m_drawFont);
    const qreal left = kMargin - horizontalScrollBar()->value();
    paintMatches(p, event->rect(), left);
    const qreal right = viewport()->width();
    const int bottom = event->rect().bottom();
    int y = kTopMargin;
    const qsizetype header = headerRows();
    for (qsizetype row = m_top; row < rowCount() && y <= bottom; ++row, y += m_lineHeight) {
        if (y + m_lineHeight <= event->rect().top())
            continue;
        if (row < header)
            paintDroppedNote(p, y, left);
        else
            paintLine(p, row - header, y, left, right);
    }
    if (hasFocus() && m_cursor.line + header >= m_top) {
        const qsizetype row = m_cursor.line + header - m_top;
        if (row < visibleLines() + 1) {
            const qreal x = left + columnX(m_cursor.line, m_cursor.column);
            const int top = kTopMargin + int(row) * m_lineHeight;
            p.fillRect(QRectF(x, top, 1, m_lineHeight), m_text);
        }
    }
    if (m_paused)
        paintPausedNote(p);
}

void TTextView::paintLine(QPainter &p, qsizetype line, int y, qreal left, qreal right)
{
    const qsizetype length = rowLength(line);
    // The first column that shows, and its x.
    qsizetype first = 0;
    qreal x = left;
    m_lineBuffer.clear();
    if (m_uniform) {
        const qreal advance = m_advance[0];
        first = std::clamp<qsizetype>(qsizetype(-left / advance), 0, length);
        x = left + qreal(first) * advance;
        const auto count = qsizetype(std::ceil((right - x) / advance)) + 1;
        copyRow(line, first, count, m_lineBuffer);
    } else {
        copyRow(line, 0, -1, m_lineBuffer);
        while (first < m_lineBuffer.size() && x + advanceOf(uchar(m_lineBuffer.at(first))) < 0)
            x += advanceOf(uchar(m_lineBuffer.at(first++)));
        m_lineBuffer.remove(0, first);
    }

    qsizetype selFrom = 0;
    qsizetype selTo = 0;
    if (hasSelection()) {
        const Position s = selectionStart();
        const Position e = selectionEnd();
        if (line >= s.line && line <= e.line) {
            selFrom = line == s.line ? s.column : 0;
            // A selected line break shows as one blank cell.
            selTo = line == e.line ? e.column : length + 1;
        }
    }
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);

    // Selection behind the text first.
    if (selTo > selFrom) {
        const qsizetype shown = first + m_lineBuffer.size();
        const auto xOf = [&](qsizetype column) {
            qreal at = x;
            const qsizetype to = std::clamp(column, first, shown);
            for (qsizetype i = first; i < to && at <= right; ++i)
                at += advanceOf(uchar(m_lineBuffer.at(i - first)));
            return at;
        };
        const qreal from = xOf(selFrom);
        qreal to = xOf(std::min(selTo, length));
        if (selTo > length && shown == length)
            to += m_advance[' '];
        if (to > from)
            p.fillRect(QRectF(from, y, to - from, m_lineHeight), highlight);
    }

    // Runs of one colour; glyphs of the draw font's face go out at their own columns, the
    // few that need a fallback face as text.
    qreal runX = x;
    bool runSelected = false;
    bool runRaw = false;
    const int baseline = y + m_ascent;
    const auto flush = [&] {
        if (m_runBuffer.isEmpty() && m_runGlyphs.isEmpty())
            return;
        p.setPen(runSelected ? highlightedText : m_text);
        if (runRaw) {
            QGlyphRun run;
            run.setRawFont(m_rawFont);
            run.setGlyphIndexes(m_runGlyphs);
            run.setPositions(m_runPositions);
            p.drawGlyphRun(QPointF(0, baseline), run);
            m_runGlyphs.clear();
            m_runPositions.clear();
        } else {
            p.drawText(QPointF(runX, baseline), m_runBuffer);
            m_runBuffer.clear();
        }
    };
    qsizetype column = first;
    for (const char c : std::as_const(m_lineBuffer)) {
        if (x > right)
            break;
        const auto byte = uchar(c);
        const bool selected = column >= selFrom && column < selTo;
        const char16_t glyph = m_glyph[byte];
        const quint32 index = m_glyphIndex[byte];
        const bool raw = index != 0;
        if (selected != runSelected || !glyph || raw != runRaw) {
            flush();
            runSelected = selected;
            runRaw = raw;
            runX = x;
        }
        if (raw) {
            m_runGlyphs.append(index);
            m_runPositions.append(QPointF(x, 0));
        } else if (glyph) {
            m_runBuffer.append(QChar(glyph));
        } else {
            paintHexBox(p, byte, x, y, selected ? highlightedText : m_text);
        }
        x += m_advance[byte];
        ++column;
        if (!glyph)
            runX = x;
    }
    flush();
}

QString TTextView::droppedNote() const
{
    if (m_store.droppedLines() == 0)
        return {};
    return QStringLiteral("%1 earlier lines dropped to keep this view within %2 MiB; a capture "
                          "keeps everything.")
        .arg(m_store.droppedLines())
        .arg(double(m_store.byteBudget()) / (1 << 20), 0, 'g', 4);
}

void TTextView::paintDroppedNote(QPainter &p, int y, qreal left) const
{
    QFont italic = m_drawFont;
    italic.setItalic(true);
    p.save();
    p.setFont(italic);
    QColor color = m_text;
    color.setAlphaF(0.6f);
    p.setPen(color);
    p.drawText(QPointF(left, y + m_ascent), droppedNote());
    p.restore();
}

void TTextView::paintHexBox(QPainter &p, uchar byte, qreal x, int y, const QColor &color)
{
    const qreal width = m_advance[byte];
    const QRectF box(x + 0.5, y + 1.5, width - 1.5, m_lineHeight - 3);
    p.save();
    p.setPen(color);
    p.drawRect(box);
    p.setFont(m_hexFont);
    p.drawText(box, Qt::AlignCenter,
               QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    p.restore();
}

namespace {

// The clipboard's text as the bytes it is, converted only when asked for and into the form
// asked for: a huge copy holds one copy of the text, and plain ASCII is never copied again.
class Latin1Text final : public QMimeData
{
public:
    explicit Latin1Text(QByteArray text)
        : m_text(std::move(text))
    {}
    bool hasFormat(const QString &mimeType) const override { return mimeType == plain(); }
    QStringList formats() const override { return {plain()}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType != plain())
            return {};
        if (type.id() != QMetaType::QByteArray)
            return QString::fromLatin1(m_text);
        // Bytes of text/plain are UTF-8.
        const bool ascii =
            std::all_of(m_text.begin(), m_text.end(), [](char c) { return uchar(c) < 0x80; });
        return ascii ? m_text : QString::fromLatin1(m_text).toUtf8();
    }

private:
    static QString plain() { return QStringLiteral("text/plain"); }

    QByteArray m_text;
};

} // namespace

QByteArray TTextView::selectedBytes() const
{
    if (!hasSelection())
        return {};
    const Position s = selectionStart();
    const Position e = selectionEnd();
    const auto range = [&](qsizetype line) {
        const qsizetype from = line == s.line ? s.column : 0;
        const qsizetype to = line == e.line ? e.column : rowLength(line);
        return std::pair{from, to};
    };
    // Sized once: growing by appends would hold up to twice the text at the end.
    qsizetype size = e.line - s.line;
    for (qsizetype line = s.line; line <= e.line; ++line) {
        const auto [from, to] = range(line);
        size += to - from;
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype line = s.line; line <= e.line; ++line) {
        const auto [from, to] = range(line);
        copyRow(line, from, to - from, bytes);
        if (line < e.line)
            bytes.append('\n');
    }
    return bytes;
}

QString TTextView::selectedText() const
{
    return QString::fromLatin1(selectedBytes());
}

void TTextView::copy() const
{
    copyTo(QClipboard::Clipboard);
}

void TTextView::copyTo(QClipboard::Mode mode) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && (mode == QClipboard::Clipboard || clipboard->supportsSelection()))
        clipboard->setMimeData(new Latin1Text(selectedBytes()), mode);
}
