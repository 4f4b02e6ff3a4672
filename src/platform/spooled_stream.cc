#include "platform/spooled_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/spool_file.h"

namespace {

struct spooled {
  std::FILE* under = nullptr;
  int spool = -1;
  bool spool_failed = false;  // a write to the spool failed: no replay
  std::FILE* stream = nullptr;
  char* buffer = nullptr;  // the stream's buffer (glibc sizes its own)
};

constexpr std::size_t spool_read_size = 512 * 1024;

// The open spooled streams: a run reads one input at a time.
constexpr int max_spooled = 8;
spooled* open_spooled[max_spooled] = {};

spooled* find(std::FILE* stream) {
  for (spooled* s : open_spooled)
    if (s && s->stream == stream) return s;
  return nullptr;
}

bool write_all(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// A spool that cannot take more (a full disk) gives its room back at once:
// the input can no longer be read again anyway.
void keep(spooled& s, const char* bytes, std::size_t n) {
  if (s.spool_failed || write_all(s.spool, bytes, n)) return;
  s.spool_failed = true;
  if (ftruncate(s.spool, 0) != 0) {
  }
}

ssize_t read_spooled(void* cookie, char* buf, std::size_t size) {
  spooled& s = *static_cast<spooled*>(cookie);
  const std::size_t got = std::fread(buf, 1, size, s.under);
  if (got > 0) {
    keep(s, buf, got);
    return static_cast<ssize_t>(got);
  }
  if (!std::ferror(s.under)) return 0;
  errno = EIO;
  return -1;
}

int close_spooled(void* cookie) {
  spooled* s = static_cast<spooled*>(cookie);
  for (spooled*& slot : open_spooled)
    if (slot == s) slot = nullptr;
  const int closed = s->under ? std::fclose(s->under) : 0;
  if (s->spool >= 0) close(s->spool);
  delete[] s->buffer;
  delete s;
  return closed;
}

}  // namespace

std::FILE* open_spooled_stream(std::FILE* under, const std::string& first) {
  spooled** slot = nullptr;
  for (spooled*& s : open_spooled)
    if (!s) slot = &s;
  if (!slot) return nullptr;
  const int fd = open_spool_file();
  if (fd < 0) return nullptr;
  spooled* s = new spooled{under, fd, false, nullptr};
  keep(*s, first.data(), first.size());
  cookie_io_functions_t io{};
  io.read = read_spooled;
  io.close = close_spooled;
  s->stream = fopencookie(s, "rb", io);
  if (!s->stream) {
    close(fd);
    delete s;
    return nullptr;
  }
  // Large reads: the stream's own buffer would take the input, and spool
  // it, 8 KiB at a time (glibc gives a buffer of its own that size).
  s->buffer = new (std::nothrow) char[spool_read_size];
  if (s->buffer) std::setvbuf(s->stream, s->buffer, _IOFBF, spool_read_size);
  *slot = s;
  return s->stream;
}

std::FILE* spooled_under(std::FILE* stream) {
  const spooled* s = find(stream);
  return s ? s->under : stream;
}

std::FILE* replay_spooled_stream(std::FILE* stream) {
  spooled* s = find(stream);
  if (!s) return nullptr;
  char block[64 * 1024];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, s->under)) > 0;)
    keep(*s, block, n);
  std::FILE* replay = nullptr;
  if (!std::ferror(s->under) && !s->spool_failed) {
    // The spool's descriptor goes to the new stream; the rest is closed.
    const int fd = fcntl(s->spool, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && lseek(fd, 0, SEEK_SET) == 0) replay = fdopen(fd, "rb");
    if (!replay && fd >= 0) close(fd);
  }
  std::fclose(stream);
  return replay;
}
