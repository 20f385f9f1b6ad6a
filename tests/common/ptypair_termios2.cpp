// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's termios2 clashes with glibc's <termios.h>, so it lives alone here.
#include <asm/termbits.h>
#include <optional>
#include <sys/ioctl.h>

std::optional<unsigned> ptyOutputSpeed(int fd)
{
    struct termios2 tio
    {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return std::nullopt;
    return tio.c_ospeed;
}
