// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textview/linesearch.h"
#include "platform/textview/linestore.h"
#include "platform/textview/lineview.h"
#include "platform/types/tcolor.h"
#include "platform/types/tfont.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRawFont>
#include <QStringList>
#include <array>
#include <compare>
#include <functional>

// A read-only view of many lines for the terminals and the message log. Lines live in a
// LineStore; only the visible ones are painted, and appends are shown at the next frame,
// following the tail while the view is at its bottom. Bytes outside printable ASCII are
// drawn as control pictures or small hex boxes; `Lines` and copying give them back as they
// came, one byte one Latin-1 character.
class TTextView : public QAbstractScrollArea, public LineView
{
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE setLines)
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(TFont Font READ Font WRITE setFont)
    // Text kept at most; the oldest goes first, in whole chunks of lines.
    Q_PROPERTY(qint64 ScrollbackBytes READ ScrollbackBytes WRITE setScrollbackBytes)
    Q_PROPERTY(qint64 DroppedLines READ DroppedLines)
    // The stored bytes as offset, hex and printable columns; `Lines` stays the text.
    Q_PROPERTY(bool HexView READ HexView WRITE setHexView NOTIFY modesChanged)
    // Received bytes are handed over for appendSplit, not appendBytes.
    Q_PROPERTY(
        bool SplitAtLineEnds READ SplitAtLineEnds WRITE setSplitAtLineEnds NOTIFY modesChanged)
    // The view stands still while text keeps being stored.
    Q_PROPERTY(bool Paused READ Paused WRITE setPaused NOTIFY modesChanged)

public:
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Position &, const Position &) = default;
    };

    explicit TTextView(QWidget *parent = nullptr);
    ~TTextView() override;

    QStringList Lines() const;
    void setLines(const QStringList &lines);
    TColor Color() const { return m_color; }
    void setColor(TColor c);
    TFont Font() const { return m_font; }
    void setFont(const TFont &font);
    qint64 ScrollbackBytes() const { return qint64(m_store.byteBudget()); }
    // Clamped to one chunk and to the machine's memory.
    void setScrollbackBytes(qint64 bytes);
    qint64 DroppedLines() const { return m_store.droppedLines(); }

    bool HexView() const { return m_hexView; }
    void setHexView(bool on);
    bool SplitAtLineEnds() const { return m_split; }
    void setSplitAtLineEnds(bool on);
    bool Paused() const { return m_paused; }
    void setPaused(bool on);
    // Bytes stored since the view was paused.
    qint64 pausedBytes() const { return m_pausedBytes; }
    QString pausedNote() const;

    static constexpr qint64 kDefaultScrollback = qint64(64) << 20;

    void appendLine(const QString &line) override;
    // The same for received bytes, without a detour through text.
    void appendBytes(QByteArrayView bytes);
    // Received bytes split at their line ends (CR, LF or CR LF, also torn between calls):
    // the newest line grows until its line end comes, and each line starts with `stamp`.
    void appendSplit(QByteArrayView bytes, QByteArrayView stamp);
    // Called with each line of appendSplit once it is complete, as it is shown: at its line
    // end, when other text or a clear ends it, or when the view goes.
    void setSplitLineSink(std::function<void(QByteArrayView line)> sink)
    {
        m_splitLineSink = std::move(sink);
    }
    // The newest split line while it has had no line end yet, else nothing.
    QByteArray openSplitLine() const;
    int lineCount() const override;
    const LineStore &store() const { return m_store; }
    // What the view's top row says once lines were dropped.
    QString droppedNote() const;

    // The user's own act; otherwise only the scrollback budget trims a view.
    void clear();
    void selectAll();
    // Columns are clamped to their lines.
    void setSelection(Position anchor, Position cursor);
    bool hasSelection() const { return m_anchor != m_cursor; }
    Position selectionStart() const { return std::min(m_anchor, m_cursor); }
    Position selectionEnd() const { return std::max(m_anchor, m_cursor); }
    Position cursorPosition() const { return m_cursor; }
    // Lines joined by LF.
    QString selectedText() const;
    QByteArray selectedBytes() const;
    void copy() const;
    // The position under a viewport point.
    Position positionAt(QPoint point) const;

    // Matches of `matcher` in the lines on screen are marked (not in hex view).
    void setFindHighlight(const TextMatcher &matcher);
    // Selects a match in a stored line and scrolls it into view; the view stops following
    // the tail until the user scrolls back down. In hex view its bytes in the printable
    // column are selected.
    void showMatch(qsizetype line, qsizetype column, qsizetype length);

signals:
    void modesChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static constexpr int kMargin = 4;
    static constexpr int kTopMargin = 2;

    friend class TextViewFrames;

    void appended();
    void linesDropped();
    void sync();
    // Rows on screen: the lines, below a note of the dropped ones once there are any.
    qsizetype headerRows() const { return m_store.droppedLines() > 0 ? 1 : 0; }
    qsizetype rowCount() const { return rows() + headerRows(); }
    // The rows shown below the note: the stored lines, or their bytes in hex.
    qsizetype rows() const;
    qsizetype rowLength(qsizetype row) const;
    qsizetype maxRowLength() const;
    void copyRow(qsizetype row, qsizetype column, qsizetype count, QByteArray &out) const;
    QByteArray row(qsizetype row) const;
    void hexRow(qsizetype row, QByteArray &out) const;
    // Where a byte of the run of stored bytes shows in the printable column of hex rows.
    Position hexPosition(quint64 offset) const;
    void modeChanged();
    void endSplitLine();
    void paintPausedNote(QPainter &p);
    QRect pausedNoteRect() const;
    void paintDroppedNote(QPainter &p, int y, qreal left) const;
    void askScrollback();
    static qint64 physicalMemory();
    void copyTo(QClipboard::Mode mode) const;
    void updateScrollBars(bool force);
    void updateMetrics();
    void applyColors();
    int visibleLines() const;
    qreal advanceOf(uchar byte) const { return m_advance[byte]; }
    qreal columnX(qsizetype line, qsizetype column) const;
    void paintLine(QPainter &p, qsizetype line, int y, qreal left, qreal right);
    void paintHexBox(QPainter &p, uchar byte, qreal x, int y, const QColor &color);
    void paintMatches(QPainter &p, const QRect &rect, qreal left);
    bool moveCursor(QKeyEvent *event);
    void moveTo(Position pos, bool extend);
    void ensureVisible(Position pos);
    void dragTo(QPoint point);
    void selectionChanged();
    Position clamped(Position pos) const;

    LineStore m_store;
    TColor m_color = clWindow;
    TFont m_font;
    QColor m_background;
    QColor m_text;

    // Per byte: what is drawn for it and how wide it is, so columns map to x without shaping.
    std::array<qreal, 256> m_advance{};
    std::array<char16_t, 256> m_glyph{};
    // Its glyph in the draw font's own face, 0 where a fallback face has to draw it: a run
    // of these is blitted as it stands, without text layout.
    std::array<quint32, 256> m_glyphIndex{};
    QRawFont m_rawFont;
    qreal m_widest = 1;
    bool m_uniform = true;
    int m_lineHeight = 1;
    int m_ascent = 1;
    QFont m_drawFont;
    QFont m_hexFont;
    QByteArray m_lineBuffer;
    QString m_runBuffer;
    QList<quint32> m_runGlyphs;
    QList<QPointF> m_runPositions;
    TextMatcher m_find;

    Position m_anchor;
    Position m_cursor;
    bool m_follow = true;
    bool m_hexView = false;
    bool m_split = false;
    bool m_openLine = false;  // split lines: the newest has had no line end yet
    bool m_pendingCR = false; // and the last byte was a CR
    std::function<void(QByteArrayView)> m_splitLineSink;
    QByteArray m_sinkBuffer;
    bool m_paused = false;
    qint64 m_pausedBytes = 0;
    bool m_dragging = false;
    QPoint m_dragPoint;
    qsizetype m_top = 0;     // the first row shown; the scroll bar may lag behind it
    qsizetype m_shown = 0;   // rows there were at the last frame
    qsizetype m_dropped = 0; // dropped lines the rows and positions take into account
    QBasicTimer m_barsTimer;
    QElapsedTimer m_sinceBars;
    QBasicTimer m_dragTimer;
};
