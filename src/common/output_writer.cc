#include "common/output_writer.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/write_back.h"
#include "support/checks.h"

// Room for the thread's few frames, fwrite's included, also under the
// sanitizers.
constexpr std::size_t writer_stack_size = 512 * 1024;

struct writer_thread {
  std::mutex lock;
  std::condition_variable work;  // an item to write, or the end
  std::condition_variable done;  // an item written (its buffer free)
  // In order of hand-over; the first is being written.
  writer_item queue[writer_buffers] = {};
  int head = 0, count = 0;
  char* free_buffers[writer_buffers] = {};
  int free_count = 0;
  int failed = 0;  // the errno of a failed write since the last drain
  bool stop = false;
  pthread_t thread{};
};

namespace {

// 0 when the item is written, else the errno of the failed write.
int write_item(const writer_item& item) {
  errno = 0;
  if (std::fwrite(item.bytes, 1, item.n, item.stream) == item.n &&
      (!item.write_back || begin_write_back(item.stream, item.n)))
    return 0;
  return errno != 0 ? errno : EIO;
}

// The queue and the free list hold every buffer but the current one, so
// neither can be full when a buffer comes; were one full, the buffer is
// taken as a failed write rather than written over another.
void push(writer_thread& t, const writer_item& item) {
  if (RUVEK_NEVER(t.count >= writer_buffers)) {
    t.failed = EOVERFLOW;
    return;
  }
  t.queue[(t.head + t.count) % writer_buffers] = item;
  ++t.count;
}

void free_buffer(writer_thread& t, char* bytes) {
  if (RUVEK_NEVER(t.free_count >= writer_buffers)) return;
  t.free_buffers[t.free_count++] = bytes;
}

void write_queue(writer_thread& t) {
  std::unique_lock<std::mutex> hold(t.lock);
  for (;;) {
    t.work.wait(hold, [&] { return t.stop || t.count > 0; });
    if (t.stop) return;
    const writer_item item = t.queue[t.head];
    // After a failure the rest is dropped unwritten.
    const bool skip = t.failed != 0;
    hold.unlock();
    const int error = skip ? 0 : write_item(item);
    hold.lock();
    t.head = (t.head + 1) % writer_buffers;
    --t.count;
    if (error) t.failed = error;
    free_buffer(t, item.bytes);
    t.done.notify_one();
  }
}

void* run_writer(void* t) {
  write_queue(*static_cast<writer_thread*>(t));
  return nullptr;
}

void free_thread(writer_thread* t) {
  t->~writer_thread();
  std::free(t);
}

// The thread, with every signal blocked that it does not raise itself: the
// signals from outside go to the main thread, and a handler that returns
// (a window's resize) cannot cut its writes short. It raises SIGXFSZ over a
// file size limit and SIGPIPE on a pipe nobody reads; the others are those
// of a fault of its own.
//
// Its memory comes from malloc and pthread_create, which say when there is
// none (no exception, no new handler): the run then writes its buffers
// itself. The stack is small and fixed, as the thread only writes and
// waits: one sized by the stack limit (8 MiB by default) would take that
// much of an address-space limit.
writer_thread* start_thread() {
  void* room = std::malloc(sizeof(writer_thread));
  if (!room) return nullptr;
  writer_thread* t = new (room) writer_thread;
  sigset_t blocked, old;
  sigfillset(&blocked);
  for (int sig : {SIGXFSZ, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                  SIGTRAP, SIGSYS})
    sigdelset(&blocked, sig);
  pthread_attr_t attr;
  bool started = pthread_attr_init(&attr) == 0;
  if (started) {
    pthread_attr_setstacksize(&attr, writer_stack_size);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    started = pthread_create(&t->thread, &attr, run_writer, t) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    free_thread(t);
    return nullptr;
  }
  return t;
}

bool hand_to_thread(output_writer& w, std::FILE* stream, std::size_t n,
                   bool write_back) {
  writer_thread& t = *w.thread;
  std::unique_lock<std::mutex> hold(t.lock);
  // Every buffer is the current one, queued or free.
  RUVEK_ASSERT(t.count + t.free_count < writer_buffers);
  if (!t.failed) {
    push(t, {w.current, n, stream, write_back});
    t.work.notify_one();
    t.done.wait(hold, [&] { return t.free_count > 0; });
    w.current = t.free_buffers[--t.free_count];
  }
  w.error = t.failed;
  return !t.failed;
}

// The main thread's own write of the buffer waiting.
bool write_pending(output_writer& w) {
  const writer_item item = w.pending;
  w.pending = writer_item{};
  if (!w.failed) w.failed = write_item(item);
  w.error = w.failed;
  return !w.failed;
}

}  // namespace

void end_writer_thread(writer_thread* t) {
  {
    std::lock_guard<std::mutex> hold(t->lock);
    t->stop = true;
  }
  t->work.notify_one();
  pthread_join(t->thread, nullptr);
  free_thread(t);
}

void writer_start(output_writer& w, char* base, std::size_t size) {
  for (int i = 0; i < writer_buffers; ++i) w.buffer[i] = base + i * size;
  w.current = w.buffer[0];
}

bool writer_hand_over(output_writer& w, std::FILE* stream, std::size_t n,
                     bool write_back) {
  if (w.thread) return hand_to_thread(w, stream, n, write_back);
  if (w.failed) {
    w.error = w.failed;
    return false;
  }
  if (w.pending.bytes && !w.no_thread) {
    w.thread.reset(start_thread());
    if (w.thread) {
      writer_thread& t = *w.thread;
      {
        std::lock_guard<std::mutex> hold(t.lock);
        push(t, w.pending);
        for (char* b : w.buffer)
          if (b != w.pending.bytes && b != w.current) free_buffer(t, b);
      }
      w.pending = writer_item{};
      return hand_to_thread(w, stream, n, write_back);
    }
    w.no_thread = true;
  }
  char* const written = w.pending.bytes;
  if (written && !write_pending(w)) return false;
  w.pending = {w.current, n, stream, write_back};
  w.current = written ? written : w.buffer[w.current == w.buffer[0] ? 1 : 0];
  return true;
}

bool writer_drain(output_writer& w) {
  if (w.thread) {
    writer_thread& t = *w.thread;
    std::unique_lock<std::mutex> hold(t.lock);
    t.done.wait(hold, [&] { return t.count == 0; });
    w.error = t.failed;
    t.failed = 0;
    return !w.error;
  }
  if (w.pending.bytes) write_pending(w);
  w.error = w.failed;
  w.failed = 0;
  return !w.error;
}
