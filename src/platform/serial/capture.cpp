// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/capture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The longest that handed-over bytes wait before they are written.
constexpr int kFlushIntervalMs = 200;
// Enough waiting to be worth a write at once.
constexpr qsizetype kBatchBytes = qsizetype(256) << 10;

// The file's data onto the disk; a target that cannot be synced (a pipe) is no failure.
QString syncError(const QFile &file)
{
#ifdef Q_OS_WIN
    // A file opened by name has no C handle there; closing it hands its data on.
    if (file.handle() == -1 || _commit(file.handle()) == 0)
        return {};
#else
    if (::fsync(file.handle()) == 0 || errno == EINVAL)
        return {};
#endif
    return QString::fromLocal8Bit(std::strerror(errno));
}

// QThread::create needs std::async, which not every Windows tool chain has.
class FunctionThread final : public QThread
{
public:
    explicit FunctionThread(std::function<void()> body)
        : m_body(std::move(body))
    {}

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

} // namespace

// One run of a capture: the open file, the queue the owner fills and the thread that
// empties it. It tells the owner once, queued, when it has ended and why.
class CaptureWriter
{
public:
    CaptureWriter(std::unique_ptr<QFile> file, FileCapture *owner)
        : m_file(std::move(file))
        , m_thread(std::make_unique<FunctionThread>([this, owner] { run(owner); }))
    {
        m_thread->start();
    }

    ~CaptureWriter()
    {
        finish();
        m_thread->wait();
    }

    // False when the disk has fallen too far behind; after a write error it drops quietly.
    bool push(const QByteArray &bytes, bool lineEnd)
    {
        QMutexLocker lock(&m_mutex);
        if (m_failed || m_finishing)
            return true;
        // A line end counts, so that empty lines count too.
        const qsizetype size = bytes.size() + (lineEnd ? 1 : 0);
        if (m_pending + size > FileCapture::kQueueLimit)
            return false;
        const bool wasEmpty = m_queue.empty();
        const bool wasSmall = m_pending < kBatchBytes;
        m_queue.push_back({bytes, lineEnd});
        m_pending += size;
        if (wasEmpty || (wasSmall && m_pending >= kBatchBytes))
            m_wake.wakeOne();
        return true;
    }

    // Writes what is queued, syncs and closes, without waiting for it.
    void finish()
    {
        QMutexLocker lock(&m_mutex);
        m_finishing = true;
        m_wake.wakeOne();
    }

private:
    struct Item
    {
        QByteArray bytes;
        bool lineEnd;
    };

    void run(FileCapture *owner)
    {
        QString error = writeUntilFinished();
        if (error.isEmpty()) {
            error = syncError(*m_file);
            if (!error.isEmpty())
                error = QStringLiteral("Could not sync ") + m_file->fileName() +
                        QStringLiteral(": ") + error;
        }
        m_file->close();
        // The owner joins this thread before it goes, so it is alive here.
        QMetaObject::invokeMethod(
            owner, [owner, this, error] { owner->writerEnded(this, error); }, Qt::QueuedConnection);
    }

    QString writeUntilFinished()
    {
        QMutexLocker lock(&m_mutex);
        for (;;) {
            while (!m_finishing && m_queue.empty())
                m_wake.wait(&m_mutex);
            const QDeadlineTimer due(kFlushIntervalMs);
            while (!m_finishing && m_pending < kBatchBytes && !due.hasExpired())
                m_wake.wait(&m_mutex, due);
            std::vector<Item> items;
            items.swap(m_queue);
            m_pending = 0;
            const bool last = m_finishing;
            lock.unlock();
            if (!writeOut(items)) {
                lock.relock();
                m_failed = true;
                m_queue.clear();
                return QStringLiteral("Could not write ") + m_file->fileName() +
                       QStringLiteral(": ") + m_file->errorString();
            }
            if (last)
                return {};
            items.clear(); // freed before the owner may have to wait for the lock
            lock.relock();
        }
    }

    // Small pieces go out together, so a line of many short chunks costs few writes.
    bool writeOut(const std::vector<Item> &items)
    {
        m_buffer.clear();
        for (const Item &item : items) {
            if (m_buffer.size() + item.bytes.size() >= kBatchBytes && !writeBuffer())
                return false;
            if (item.bytes.size() >= kBatchBytes) {
                if (!writeAll(item.bytes))
                    return false;
            } else {
                m_buffer += item.bytes;
            }
            if (item.lineEnd)
                m_buffer += '\n';
        }
        return writeBuffer();
    }

    bool writeBuffer()
    {
        const bool written = writeAll(m_buffer);
        m_buffer.clear();
        return written;
    }

    // A short write is followed by one for the rest, which fails with the reason.
    bool writeAll(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qint64 written = m_file->write(bytes.data(), bytes.size());
            if (written <= 0)
                return false;
            bytes = bytes.sliced(written);
        }
        return true;
    }

    std::unique_ptr<QFile> m_file;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::vector<Item> m_queue;
    QByteArray m_buffer; // the writer thread's own
    qsizetype m_pending = 0;
    bool m_finishing = false;
    bool m_failed = false;
    std::unique_ptr<QThread> m_thread; // last: it starts once the rest is built
};

FileCapture::FileCapture(bool hasRawBytes, QObject *parent)
    : QObject(parent)
    , m_hasRawBytes(hasRawBytes)
    , m_raw(hasRawBytes)
{}

// The writers finish and sync before their owner goes.
FileCapture::~FileCapture() = default;

void FileCapture::setActive(bool on)
{
    if (on == Active())
        return;
    if (!on) {
        stop();
        return;
    }
    if (m_fileName.isEmpty()) {
        fail(QStringLiteral("No file to capture to"));
        return;
    }
    auto file = std::make_unique<QFile>(m_fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(QStringLiteral("Could not open ") + m_fileName + QStringLiteral(": ") +
             file->errorString());
        return;
    }
    m_error.clear();
    m_writer = std::make_unique<CaptureWriter>(std::move(file), this);
    emit ActiveChanged(true);
}

void FileCapture::push(const QByteArray &bytes, bool lineEnd)
{
    if (!m_writer->push(bytes, lineEnd))
        fail(QStringLiteral("Could not write ") + m_fileName +
             QStringLiteral(" as fast as the data came: ") + QString::number(kQueueLimit >> 20) +
             QStringLiteral(" MiB were waiting"));
}

void FileCapture::fail(const QString &error)
{
    stop();
    m_error = error;
    emit Failed(error);
}

void FileCapture::stop()
{
    if (!m_writer)
        return;
    emit Stopping();
    m_writer->finish();
    m_ending.push_back(std::move(m_writer));
    emit ActiveChanged(false);
}

void FileCapture::writerEnded(CaptureWriter *writer, const QString &error)
{
    if (m_writer.get() == writer) {
        m_writer.reset();
        emit ActiveChanged(false);
    } else {
        std::erase_if(m_ending, [writer](const auto &w) { return w.get() == writer; });
    }
    if (!error.isEmpty()) {
        m_error = error;
        emit Failed(error);
    }
}
