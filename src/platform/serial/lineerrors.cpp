// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/lineerrors.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#ifndef Q_OS_WIN
std::optional<LineErrorCounts> readLineErrors(qintptr handle)
{
#ifdef Q_OS_LINUX
    if (handle < 0)
        return std::nullopt;
    serial_icounter_struct icount{};
    int result = 0;
    do {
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
    return {after.frame - before.frame, after.overrun - before.overrun,
            after.parity - before.parity, after.brk - before.brk,
            after.buf_overrun - before.buf_overrun};
}

std::optional<LineErrorCounts> lineErrorChange(const std::optional<LineErrorCounts> &before,
                                               const std::optional<LineErrorCounts> &after)
{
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
