#include "platform/pipe_size.h"

#include <fcntl.h>
#include <sys/stat.h>

void widen_pipe(std::FILE* stream) {
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
  if (!stream) return;
  const int fd = fileno(stream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  // 64 KiB by default: the reader wakes for every 64 KiB the writer gives.
  const int now = fcntl(fd, F_GETPIPE_SZ);
  if (now >= 0 && now < pipe_buffer_size) fcntl(fd, F_SETPIPE_SZ, pipe_buffer_size);
#else
  (void)stream;
#endif
}
