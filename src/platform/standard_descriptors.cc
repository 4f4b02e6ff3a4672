/*
 * Fills closed standard descriptors in ascending order, and compares output with error by device
 * and inode number.
 */
#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_standard_descriptors() {
  int closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1 << fd;
    // The lowest free descriptor is the closed one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The two differ when a lower descriptor is still closed because its own open failed.
    if (opened >= 0 && opened != fd) close(opened);
  }
  return closed;
}

bool standard_error_is_output() {
  struct stat out, err;
  if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}
