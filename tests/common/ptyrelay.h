// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class QSocketNotifier;

// A line with one fault at a stream offset, applied to the bytes in the order they pass.
class FaultyLine
{
    Q_GADGET

public:
    enum Fault {
        Pass,
        Flip,      // the byte at `at` arrives with one bit flipped
        FlipTwo,   // so do the bytes at `at` and `at + length`
        Drop,      // `length` bytes from `at` never arrive
        Duplicate, // the `length` bytes before `at` arrive twice
        Replace,   // `length` bytes from `at` arrive as other values
        Insert,    // `length` foreign bytes arrive before the byte at `at`
        Garbage,   // every byte arrives changed, as at a wrong rate
        Stall,     // nothing is read from `at` on, so the sender is held up
        DropTail   // nothing from `at` on arrives, but the sender may go on
    };
    Q_ENUM(Fault)

    explicit FaultyLine(Fault fault = Pass, qint64 at = 0, qint64 length = 0)
        : m_fault(fault)
        , m_at(at)
        , m_length(length)
    {}

    Fault fault() const { return m_fault; }
    qint64 at() const { return m_at; }
    // What arrives of `chunk`, the next bytes sent.
    QByteArray apply(const QByteArray &chunk);

private:
    Fault m_fault;
    qint64 m_at;
    qint64 m_length;
    qint64 m_offset = 0;
    QByteArray m_repeat;
};

// Copies what the component sends out of one pty master into another (or back into the same
// one, an echoing plug) through a FaultyLine.
class PtyRelay final : public QObject
{
    Q_OBJECT

public:
    PtyRelay(int fromMaster, int toMaster, FaultyLine line = FaultyLine(),
             QObject *parent = nullptr);
    ~PtyRelay() override;

    qint64 read() const { return m_read; }

private:
    void onReadable();
    void onWritable();

    int m_from;
    int m_to;
    FaultyLine m_line;
    qint64 m_read = 0;
    QByteArray m_out;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
};
