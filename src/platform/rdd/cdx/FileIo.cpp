/*
 * Repeats positioned reads and writes until the whole range is done. The system may transfer less
 * than asked, so each round goes on behind the bytes already moved: after 1000 of 4096 bytes, the
 * next asks for 3096 at offset + 1000.
 */
#include "platform/rdd/cdx/FileIo.h"

#include <unistd.h>
#include <cerrno>

#include "platform/os/FaultInjection.h"

namespace kb::rdd::cdx {

ssize_t preadFull(int fd, void* buf, size_t n, off_t offset) {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, offset + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

bool pwriteFull(int fd, const void* buf, size_t n, off_t offset) {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = os::io::pwrite(fd, p + done, n - done, offset + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes sets no errno, so one is set here for the caller, and the loop
        // can't spin without progress.
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace kb::rdd::cdx
