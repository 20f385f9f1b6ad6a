// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptyrelay.h"

#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

// Carries bytes from one descriptor to another and damages them at a chosen place. onReadable()
// takes up to 4096 bytes, apply() turns them into what arrives, and onWritable() sends the result
// from m_out. Reading is enabled only while m_out is empty, writing only while it is not. Offsets
// run on from chunk to chunk, so a fault hits the same byte however the stream is cut up.
QByteArray FaultyLine::apply(const QByteArray &chunk)
{
    QByteArray out;
    for (const char c : chunk) {
        const qint64 offset = m_offset++;
        switch (m_fault) {
        case Pass:
        case Stall:
            out += c;
            break;
        case Flip:
            out += offset == m_at ? char(c ^ 0x10) : c;
            break;
        case FlipTwo:
            out += offset == m_at || offset == m_at + m_length ? char(c ^ 0x10) : c;
            break;
        case Drop:
            if (offset < m_at || offset >= m_at + m_length)
                out += c;
            break;
        case Duplicate:
            // With `at` 10 and `length` 3, bytes 7, 8 and 9 pass and are also collected, then go
            // out again just before byte 10.
            if (offset >= m_at - m_length && offset < m_at)
                m_repeat += c;
            if (offset == m_at)
                out += m_repeat;
            out += c;
            break;
        case Replace:
            out += offset >= m_at && offset < m_at + m_length ? char(~c) : c;
            break;
        case Insert:
            if (offset == m_at)
                out += QByteArray(m_length, '\x55');
            out += c;
            break;
        case Garbage:
            out += char(c ^ 0x55);
            break;
        case DropTail:
            if (offset < m_at)
                out += c;
            break;
        }
    }
    return out;
}

PtyRelay::PtyRelay(int fromMaster, int toMaster, FaultyLine line, QObject *parent)
    : QObject(parent)
    , m_from(fromMaster)
    , m_to(toMaster)
    , m_line(line)
    , m_readable(std::make_unique<QSocketNotifier>(fromMaster, QSocketNotifier::Read))
    , m_writable(std::make_unique<QSocketNotifier>(toMaster, QSocketNotifier::Write))
{
    // A pty with room is writable all the time, so the notifier would fire without pause if left
    // on.
    m_writable->setEnabled(false);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &PtyRelay::onReadable);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &PtyRelay::onWritable);
}

PtyRelay::~PtyRelay() = default;

void PtyRelay::onReadable()
{
    qint64 wanted = 4096;
    // Reading stops exactly at the stall offset: for 5000, a full read of 4096 is followed by one
    // of at most 904, and then by none.
    if (m_line.fault() == FaultyLine::Stall)
        wanted = qMin(wanted, m_line.at() - m_read);
    char buffer[4096];
    const ssize_t n = wanted > 0 ? ::read(m_from, buffer, size_t(wanted)) : 0;
    if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_readable->setEnabled(false);
        return;
    }
    m_read += n;
    m_out += m_line.apply(QByteArray(buffer, n));
    // Sends at once; the write notifier is needed only for what does not fit.
    onWritable();
}

void PtyRelay::onWritable()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::write(m_to, m_out.constData(), size_t(m_out.size()));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        if (n <= 0) {
            // The receiving side is gone, so the rest is dropped and the sender is not held up by
            // it.
            m_out.clear();
            break;
        }
        m_out.remove(0, n);
    }
    // Hold the sender back while the receiver is full, and for good once stalled.
    const bool stalled = m_line.fault() == FaultyLine::Stall && m_read >= m_line.at();
    m_writable->setEnabled(!m_out.isEmpty());
    m_readable->setEnabled(m_out.isEmpty() && !stalled);
}
