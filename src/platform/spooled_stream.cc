#include "platform/spooled_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/spool_file.h"

namespace {

constexpr std::size_t spool_read_size = 512 * 1024;
// A read-ahead block: a pipe gives at most its buffer (1 MiB when widened,
// 64 KiB else) a read, most often far less.
constexpr std::size_t ahead_block_size = 128 * 1024;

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

// A thread that reads a pipe ahead of the conversion and spools what it
// reads, so that the spool's writing (the kernel's page allocation, most of
// all) runs beside the conversion instead of adding to its time. Blocks
// are read and spooled in turn, then taken by the stream's reader in order.
struct read_ahead {
  static constexpr int blocks = 4;
  std::mutex lock;
  std::condition_variable changed;
  std::unique_ptr<char[]> block[blocks];
  std::size_t size[blocks] = {};
  int first = 0;           // the oldest block read and not yet taken
  int ready = 0;           // blocks read and not yet taken
  std::size_t taken = 0;   // of the first block
  bool ended = false;      // the pipe ended (or failed: read_failed)
  bool read_failed = false;
  bool stop = false;
  int fd = -1;             // the pipe's descriptor
  int wake[2] = {-1, -1};  // written to wake the thread from its poll
  std::thread thread;
};

struct spooled {
  std::FILE* under = nullptr;
  int spool = -1;
  bool spool_failed = false;  // a write to the spool failed: no replay
  std::FILE* stream = nullptr;
  char* buffer = nullptr;  // the stream's buffer (glibc sizes its own)
  // What under had read ahead when the spool began (read_ahead reads its
  // descriptor, past under's buffer): given first.
  std::string early;
  std::size_t early_given = 0;
  read_ahead* ahead = nullptr;  // null: under is read in turn
};

// The open spooled streams: a run reads one input at a time.
constexpr int max_spooled = 8;
spooled* open_spooled[max_spooled] = {};

spooled* find(std::FILE* stream) {
  for (spooled* s : open_spooled)
    if (s && s->stream == stream) return s;
  return nullptr;
}

// A spool that cannot take more (a full disk) gives its room back at once:
// the input can no longer be read again anyway. Written by one thread at a
// time: the read_ahead thread while it runs, else the reader.
void keep(spooled& s, const char* bytes, std::size_t n) {
  if (s.spool_failed || write_all(s.spool, bytes, n)) return;
  s.spool_failed = true;
  if (ftruncate(s.spool, 0) != 0) {
  }
}

// Waits until the pipe has bytes (or has ended) or the thread is woken.
// 1 when it has; 0 when woken.
int wait_for_pipe(const read_ahead& r) {
  pollfd fds[2] = {{r.fd, POLLIN, 0}, {r.wake[0], POLLIN, 0}};
  for (;;) {
    const int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 1;  // the read then tells what is wrong
    if (fds[1].revents) return 0;
    return 1;
  }
}

void run_read_ahead(spooled* s) {
  read_ahead& r = *s->ahead;
  std::unique_lock<std::mutex> held(r.lock);
  while (!r.stop) {
    r.changed.wait(held, [&] { return r.ready < read_ahead::blocks || r.stop; });
    if (r.stop) break;
    // The block after the ready ones is the thread's alone.
    const int b = (r.first + r.ready) % read_ahead::blocks;
    held.unlock();
    ssize_t n = -1;
    if (wait_for_pipe(r)) {
      do n = read(r.fd, r.block[b].get(), ahead_block_size);
      while (n < 0 && errno == EINTR);
      if (n > 0) keep(*s, r.block[b].get(), static_cast<std::size_t>(n));
    }
    held.lock();
    if (n > 0) {
      r.size[b] = static_cast<std::size_t>(n);
      ++r.ready;
    } else if (n == 0 || (errno != EAGAIN && !r.stop)) {
      r.ended = true;
      r.read_failed = n < 0;
      r.stop = true;
    }
    r.changed.notify_all();
  }
}

// Stops the thread: it ends its read and leaves. What it has read stays
// in its blocks and in the spool.
void stop_read_ahead(spooled& s) {
  read_ahead* r = s.ahead;
  if (!r || !r->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> held(r->lock);
    r->stop = true;
  }
  r->changed.notify_all();
  const char byte = 0;
  if (write(r->wake[1], &byte, 1) != 1) {
  }
  r->thread.join();
}

void end_read_ahead(spooled& s) {
  if (!s.ahead) return;
  stop_read_ahead(s);
  for (const int fd : s.ahead->wake)
    if (fd >= 0) close(fd);
  delete s.ahead;
  s.ahead = nullptr;
}

// How many bytes a stream has read ahead of its reader, in its buffer and
// in what ungetc put back; -1 where the library does not tell. (glibc's
// members, read as gnulib's freadahead reads them.)
std::ptrdiff_t read_ahead_of(std::FILE* f) {
#if defined(__GLIBC__)
  // The flag of a stream reading what ungetc put back (glibc's libio.h,
  // no longer installed).
  constexpr int in_backup = 0x100;
  if (f->_IO_write_ptr > f->_IO_write_base) return 0;
  return (f->_IO_read_end - f->_IO_read_ptr) +
         ((f->_flags & in_backup) ? f->_IO_save_end - f->_IO_save_base : 0);
#else
  (void)f;
  return -1;
#endif
}

// Takes what under has read ahead, so that its descriptor alone holds the
// rest: false when that cannot be known.
bool take_what_is_there(spooled& s) {
  const std::ptrdiff_t n = read_ahead_of(s.under);
  if (n < 0) return false;
  s.early.resize(static_cast<std::size_t>(n));
  // Bytes already read: no read of the descriptor, no waiting.
  s.early.resize(std::fread(s.early.data(), 1, s.early.size(), s.under));
  keep(s, s.early.data(), s.early.size());
  return s.early.size() == static_cast<std::size_t>(n);
}

// A read_ahead for s when under is a pipe or a socket with a descriptor
// (not a section of another stream); none (under then read in turn) when
// it is not, or when its blocks or its thread cannot be had.
void start_read_ahead(spooled& s) {
  const int fd = fileno(s.under);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
    return;
  auto r = std::unique_ptr<read_ahead>(new (std::nothrow) read_ahead);
  if (!r) return;
  for (auto& b : r->block) {
    b.reset(new (std::nothrow) char[ahead_block_size]);
    if (!b) return;
  }
  if (read_ahead_of(s.under) < 0 || pipe2(r->wake, O_CLOEXEC) != 0) return;
  r->fd = fd;
  s.ahead = r.release();
  if (!take_what_is_there(s)) {
    // Whatever was taken is kept and given first: under is read in turn.
    end_read_ahead(s);
    return;
  }
  try {
    s.ahead->thread = std::thread(run_read_ahead, &s);
  } catch (const std::system_error&) {
    // What was taken early is given all the same; under is read in turn.
    end_read_ahead(s);
  }
}

// Gives what the thread has read, waiting for it when it has nothing.
ssize_t take_ahead(read_ahead& r, char* buf, std::size_t size) {
  std::unique_lock<std::mutex> held(r.lock);
  r.changed.wait(held, [&] { return r.ready > 0 || r.ended; });
  if (r.ready == 0) {
    if (!r.read_failed) return 0;
    errno = EIO;
    return -1;
  }
  const int b = r.first;
  const std::size_t n = std::min(size, r.size[b] - r.taken);
  std::memcpy(buf, r.block[b].get() + r.taken, n);
  r.taken += n;
  if (r.taken == r.size[b]) {
    r.taken = 0;
    r.first = (r.first + 1) % read_ahead::blocks;
    --r.ready;
    r.changed.notify_all();
  }
  return static_cast<ssize_t>(n);
}

ssize_t read_spooled(void* cookie, char* buf, std::size_t size) {
  spooled& s = *static_cast<spooled*>(cookie);
  if (s.early_given < s.early.size()) {
    const std::size_t n = std::min(size, s.early.size() - s.early_given);
    std::memcpy(buf, s.early.data() + s.early_given, n);
    s.early_given += n;
    return static_cast<ssize_t>(n);
  }
  if (s.ahead) return take_ahead(*s.ahead, buf, size);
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
  end_read_ahead(*s);
  const int closed = s->under ? std::fclose(s->under) : 0;
  if (s->spool >= 0) close(s->spool);
  delete[] s->buffer;
  delete s;
  return closed;
}

// Reads the rest of the input into the spool: false when a read fails.
bool spool_the_rest(spooled& s) {
  char block[64 * 1024];
  if (!s.ahead) {
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, s.under)) > 0;)
      keep(s, block, n);
    return !std::ferror(s.under);
  }
  // The thread's blocks are spooled already; its pipe is read on here.
  stop_read_ahead(s);
  if (s.ahead->ended) return !s.ahead->read_failed;
  for (;;) {
    const ssize_t n = read(s.ahead->fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    keep(s, block, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::FILE* open_spooled_stream(std::FILE* under, const std::string& first) {
  spooled** slot = nullptr;
  for (spooled*& s : open_spooled)
    if (!s) slot = &s;
  if (!slot) return nullptr;
  const int fd = open_spool_file();
  if (fd < 0) return nullptr;
  spooled* s = new spooled;
  s->under = under;
  s->spool = fd;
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
  start_read_ahead(*s);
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
  std::FILE* replay = nullptr;
  if (spool_the_rest(*s) && !s->spool_failed) {
    // The spool's descriptor goes to the new stream; the rest is closed.
    const int fd = fcntl(s->spool, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && lseek(fd, 0, SEEK_SET) == 0) replay = fdopen(fd, "rb");
    if (!replay && fd >= 0) close(fd);
  }
  std::fclose(stream);
  return replay;
}
