// Kept apart from SerialLink.cpp: the kernel's termios2 cannot share a file with
// the C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool SetTtyBaudRate(int fd, int baudRate)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~tcflag_t(CBAUD);
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = speed_t(baudRate);
    tio.c_ospeed = speed_t(baudRate);
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace platform
