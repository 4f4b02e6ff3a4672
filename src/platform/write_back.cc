#include "platform/write_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int begin_write_back(std::FILE* stream, std::size_t n) {
  if (std::fflush(stream) != 0) return 0;
  const int fd = fileno(stream);
  struct stat st;
  if (n == 0 || fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < static_cast<off_t>(n)) return 1;
  // Linux starts the writing back of a range's dirty pages for this advice
  // and drops only the pages already written back, which a range just
  // written has (nearly) none of. Without it, ext4 writes a file that
  // replaces another all at once inside the rename, or the close of a file
  // truncated first, after the whole conversion. Only advice: its failure
  // changes nothing.
  posix_fadvise(fd, at - static_cast<off_t>(n), static_cast<off_t>(n),
                POSIX_FADV_DONTNEED);
  return 1;
}
