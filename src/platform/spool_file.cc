/*
 * Makes nameless temporary files and copies them out. If O_TMPFILE fails, a named file is unlinked
 * at once instead. Copying starts with sendfile and, where that is refused, read_write_copy
 * resumes from the offset reached.
 */
#include "platform/spool_file.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string spool_folder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? dir : "/tmp";
}

// A named temporary file, unlinked at once, where O_TMPFILE is not had.
int named_spool(const std::string& dir) {
  std::string path = dir + "/.ruvek-spool-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

bool read_write_copy(int from, int to, off_t at) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = pread(from, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    at += n;
    // A write may be partial: with 65536 bytes read and 40000 written, the next starts at block +
    // 40000 for 25536.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, block + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

int open_spool_file() {
  const std::string dir = spool_folder();
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  return named_spool(dir);
}

bool copy_spool_to(int from, int to) {
  struct stat st;
  if (fstat(from, &st) != 0) return false;
  off_t at = 0;
  // sendfile advances at itself, leaving from's own offset alone.
  while (at < st.st_size) {
    const ssize_t n =
        sendfile(to, from, &at, static_cast<std::size_t>(st.st_size - at));
    if (n < 0 && errno == EINTR) continue;
    // A target sendfile cannot write (some devices): plain writes.
    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) return read_write_copy(from, to, at);
    if (n < 0) return false;
    // The file shrank after fstat; without this the loop would never end.
    if (n == 0) break;
  }
  return true;
}
