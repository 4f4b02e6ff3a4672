#include "platform/write_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_emptied_file(std::FILE* stream) {
#if defined(STATX_BTIME) && defined(AT_EMPTY_PATH)
  const int fd = stream ? fileno(stream) : -1;
  struct statx st;
  if (fd < 0 || statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME | STATX_SIZE |
                                                 STATX_TYPE, &st) != 0)
    return false;
  if (!(st.stx_mask & STATX_BTIME) || !S_ISREG(st.stx_mode) || st.stx_size != 0)
    return false;
  // A file made by the open has the same birth and change times; emptying
  // an earlier one changes it later than it was born.
  const auto later = [](const statx_timestamp& a, const statx_timestamp& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  return later(st.stx_ctime, st.stx_btime);
#else
  (void)stream;
  return false;
#endif
}

bool begin_write_back(std::FILE* stream, std::size_t n) {
  if (std::fflush(stream) != 0) return false;
  // Callers ask only for regular files (write_back in file_rec); a stream
  // that cannot seek, such as a pipe, ends here.
  const int fd = fileno(stream);
  if (n == 0 || fd < 0) return true;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < static_cast<off_t>(n)) return true;
  // Linux starts the writing back of a range's dirty pages for this advice
  // and drops only the pages already written back, which a range just
  // written has (nearly) none of. Without it, ext4 writes a file that
  // replaces another all at once inside the rename, or the close of a file
  // truncated first, after the whole conversion. Only advice: its failure
  // changes nothing.
  posix_fadvise(fd, at - static_cast<off_t>(n), static_cast<off_t>(n),
                POSIX_FADV_DONTNEED);
  return true;
}
