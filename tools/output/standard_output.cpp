#include "output/standard_output.h"

#include "output/exit_codes.h"
#include "output/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vftool {

namespace {

// The first error of a write to standard output, 0 while there is none.
int g_write_error = 0;

} // namespace

namespace {

#ifdef _WIN32
bool is_closed(int fd)
{
    return _get_osfhandle(fd) == -1;
}
int open_stand_in()
{
    return _open("NUL", _O_RDONLY);
}
#else
bool is_closed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}
int open_stand_in()
{
    return open("/dev/null", O_RDONLY);
}
#endif

} // namespace

void guard_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (is_closed(fd)) {
            // Opened for reading only: a write to it fails (EBADF), as a
            // write to the closed stream would.
            const int stand_in = open_stand_in();
            if (stand_in != -1 && stand_in != fd) {
#ifdef _WIN32
                _dup2(stand_in, fd);
                _close(stand_in);
#else
                dup2(stand_in, fd);
                close(stand_in);
#endif
            }
        }
    }
#ifdef _WIN32
    // Files come on standard input and JSON, CSV and pictures' names go to
    // standard output as bytes: no CR LF and ^Z translation, the same
    // answers as on Linux.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
#endif
}

void write_out(const std::string &text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && g_write_error == 0) {
        g_write_error = errno != 0 ? errno : EIO;
    }
}

int finish_output(const std::string &command, int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && g_write_error == 0) {
        g_write_error = errno != 0 ? errno : EIO;
    }
    if (std::ferror(stdout) && g_write_error == 0) {
        g_write_error = EIO;
    }
    if (g_write_error == 0) {
        return status;
    }
    print_error(command,
                std::string("cannot write the standard output: ") + std::strerror(g_write_error));
    return exit_failure;
}

} // namespace vftool
