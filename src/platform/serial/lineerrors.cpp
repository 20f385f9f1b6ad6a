// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/lineerrors.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#ifdef Q_OS_WIN
#include "platform/win/winserial.h"

#include <QMutex>
#include <map>
#endif

#ifdef Q_OS_WIN
// Takes snapshots of a device's receive-error counters and works out what changed between two of
// them. Windows hands out errors only once, so running totals are built up here under a lock;
// Linux asks the driver for its own totals. A device without counters gives an empty result, which
// stays distinct from zero errors all the way to the map.
std::optional<LineErrorCounts> readLineErrors(qintptr handle)
{
    // ClearCommError reports the errors since its last call, so totals are kept here, one
    // per handle, whoever reads them; callers only ever use changes between two reads.
    static QMutex mutex;
    // A handle value that turns up again goes on from its old total, which does not disturb a
    // difference between two later reads.
    static std::map<qintptr, winserial::LineErrorCounts> totals;
    const QMutexLocker lock(&mutex);
    winserial::LineErrorCounts &counts = totals[handle];
    if (!winserial::updateCommErrorCount(reinterpret_cast<HANDLE>(handle), counts))
        return std::nullopt;
    return LineErrorCounts{quint32(counts.frame), quint32(counts.overrun), quint32(counts.parity),
                           quint32(counts.brk), quint32(counts.buf_overrun)};
}
#else
std::optional<LineErrorCounts> readLineErrors(qintptr handle)
{
#ifdef Q_OS_LINUX
    if (handle < 0)
        return std::nullopt;
    serial_icounter_struct icount{};
    int result = 0;
    do {
        // A signal can interrupt the call before it has an answer, so only EINTR is tried again.
        result = ::ioctl(int(handle), TIOCGICOUNT, &icount);
    } while (result < 0 && errno == EINTR);
    // Ptys and most USB gadgets answer ENOTTY or EINVAL: they count nothing.
    if (result < 0)
        return std::nullopt;
    return LineErrorCounts{quint32(icount.frame), quint32(icount.overrun), quint32(icount.parity),
                           quint32(icount.brk), quint32(icount.buf_overrun)};
#else
    Q_UNUSED(handle);
    return std::nullopt;
#endif
}
#endif

LineErrorCounts lineErrorChange(const LineErrorCounts &before, const LineErrorCounts &after)
{
    // Unsigned subtraction stays right across a wrap: from 4294967295 to 2 is a growth of 3.
    return {after.frame - before.frame, after.overrun - before.overrun,
            after.parity - before.parity, after.brk - before.brk,
            after.buf_overrun - before.buf_overrun};
}

std::optional<LineErrorCounts> lineErrorChange(const std::optional<LineErrorCounts> &before,
                                               const std::optional<LineErrorCounts> &after)
{
    // Without both snapshots there is no change to tell, and zeros would claim an error-free line.
    if (!before || !after)
        return std::nullopt;
    return lineErrorChange(*before, *after);
}

QVariantMap lineErrorMap(const std::optional<LineErrorCounts> &counts)
{
    if (!counts)
        return {};
    return {{QStringLiteral("frame"), counts->frame},
            {QStringLiteral("overrun"), counts->overrun},
            {QStringLiteral("parity"), counts->parity},
            {QStringLiteral("brk"), counts->brk},
            {QStringLiteral("buf_overrun"), counts->buf_overrun}};
}
