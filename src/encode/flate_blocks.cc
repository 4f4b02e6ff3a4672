#include "encode/flate_blocks.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "encode/deflate_stream.h"
#include "common/buffers.h"

namespace {

enum class slot_state { free, filling, queued, done, failed };

// A block: its dictionary (the window before it) in front of its bytes,
// and once compressed, its output and the Adler-32 of its bytes.
struct flate_slot {
  heap_buffer<unsigned char> in;  // flate_window + flate_block_size bytes
  std::size_t dict_n = 0, n = 0;
  block_end end = block_end::sync;
  deflate_output out;
  std::uint32_t adler = 1;
  slot_state state = slot_state::free;  // under flate_blocks::m once queued

  const unsigned char* bytes() const { return in.get() + flate_window; }
};

// The zlib header that deflateInit writes for level 6 and a 32 KiB window.
constexpr unsigned char zlib_header[2] = {0x78, 0x9c};

}  // namespace

struct flate_blocks {
  unsigned threads = 1;
  std::size_t ring = 0;  // places for blocks
  std::unique_ptr<flate_slot[]> slots;
  // Blocks numbered from the data's start: those handed to be compressed,
  // taken by a thread, and whose output went to the sink.
  std::uint64_t queued = 0, taken = 0, emitted = 0;
  bool filling = false;  // slot(queued) is being filled
  bool header_sent = false;
  std::uint32_t adler = 1;  // of the blocks emitted
  deflate_handle own;       // the caller's compressor, when it has no thread
  const unsigned char* last_bytes = nullptr;  // the bytes of block queued - 1

  std::mutex m;
  std::condition_variable work, finished;
  bool stopping = false;
  // Each thread's id, and the compressor it owns.
  std::unique_ptr<pthread_t[]> workers;
  std::unique_ptr<deflate_handle[]> streams;
  unsigned started = 0;
  bool no_more_threads = false;

  flate_slot& slot(std::uint64_t k) { return slots[k % ring]; }
  ~flate_blocks();
};

namespace {

slot_state compress_slot(flate_slot& s, deflate_stream& z) {
  const unsigned char* data = s.bytes();
  s.adler = static_cast<std::uint32_t>(adler32_z(1, data, s.n));
  const deflate_outcome r =
      deflate_block(z, data - s.dict_n, s.dict_n, data, s.n, s.end, s.out);
  return r == deflate_outcome::done ? slot_state::done : slot_state::failed;
}

void work(flate_blocks& f, deflate_stream& z) {
  for (;;) {
    std::uint64_t k = 0;
    {
      std::unique_lock<std::mutex> lock(f.m);
      f.work.wait(lock, [&] { return f.stopping || f.taken < f.queued; });
      if (f.stopping) return;
      k = f.taken++;
    }
    flate_slot& s = f.slot(k);
    const slot_state result = compress_slot(s, z);
    {
      std::lock_guard<std::mutex> lock(f.m);
      s.state = result;
    }
    f.finished.notify_one();
  }
}

void stop_threads(flate_blocks& f) {
  {
    std::lock_guard<std::mutex> lock(f.m);
    f.stopping = true;
  }
  f.work.notify_all();
  for (unsigned i = 0; i < f.started; ++i) pthread_join(f.workers[i], nullptr);
  f.started = 0;
}

// What a thread is started with: the blocks, and its compressor.
struct thread_start {
  flate_blocks* f;
  deflate_stream* z;
};

void* thread_main(void* arg) {
  const thread_start* start = static_cast<const thread_start*>(arg);
  flate_blocks& f = *start->f;
  deflate_stream& z = *start->z;
  delete start;
  work(f, z);
  return nullptr;
}

// A thread's stack: deflate needs a few KiB; the default 8 MiB a thread
// would count against a limit of the heap or of the address space.
constexpr std::size_t thread_stack = 512 * 1024;

// One more thread; false when none could be had (no memory, or the limit
// of processes), after which no more are tried.
bool start_thread(flate_blocks& f) {
  if (f.no_more_threads || f.started >= f.threads) return false;
  deflate_handle z = deflate_open();
  thread_start* start = z ? new (std::nothrow) thread_start{&f, z.get()} : nullptr;
  pthread_attr_t attr;
  bool ok = start && pthread_attr_init(&attr) == 0;
  if (ok) {
    ok = pthread_attr_setstacksize(&attr, thread_stack) == 0 &&
         pthread_create(&f.workers[f.started], &attr, thread_main, start) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!ok) {
    delete start;
    f.no_more_threads = true;
    return false;
  }
  f.streams[f.started++] = std::move(z);
  return true;
}

// Hands slot(queued) to a thread, or compresses it here when there is none.
flate_outcome queue_block(flate_blocks& f, block_end end) {
  flate_slot& s = f.slot(f.queued);
  s.end = end;
  f.filling = false;
  f.last_bytes = s.bytes();
  std::uint64_t taken = 0;
  {
    std::lock_guard<std::mutex> lock(f.m);
    taken = f.taken;
  }
  // A thread more while fewer run than blocks wait for one.
  if (f.started < f.queued + 1 - taken) start_thread(f);
  if (f.started == 0) {
    // No thread, and none to come: taken is the caller's alone.
    if (!f.own) f.own = deflate_open();
    if (!f.own) return flate_outcome::no_memory;
    s.state = compress_slot(s, *f.own);
    ++f.queued;
    ++f.taken;
    return flate_outcome::done;
  }
  {
    std::lock_guard<std::mutex> lock(f.m);
    s.state = slot_state::queued;
    ++f.queued;
  }
  f.work.notify_one();
  return flate_outcome::done;
}

bool send(flate_sink& sink, const unsigned char* z, std::size_t n) {
  return n == 0 || sink.take(z, n);
}

// Hands the oldest block's output to the sink if it is compressed (once
// it is, when wait); false in ready when it was not.
flate_outcome emit_oldest(flate_blocks& f, flate_sink& sink, bool wait, bool& ready) {
  assert(f.emitted < f.queued);
  flate_slot& s = f.slot(f.emitted);
  {
    std::unique_lock<std::mutex> lock(f.m);
    auto compressed = [&] { return s.state == slot_state::done || s.state == slot_state::failed; };
    if (wait) f.finished.wait(lock, compressed);
    ready = compressed();
  }
  if (!ready) return flate_outcome::done;
  if (s.state == slot_state::failed) return flate_outcome::no_memory;
  if (!f.header_sent && !send(sink, zlib_header, sizeof zlib_header))
    return flate_outcome::no_memory;
  f.header_sent = true;
  if (!send(sink, s.out.data, s.out.size)) return flate_outcome::no_memory;
  f.adler = static_cast<std::uint32_t>(
      adler32_combine(f.adler, s.adler, static_cast<z_off_t>(s.n)));
  s.state = slot_state::free;
  ++f.emitted;
  return flate_outcome::done;
}

// Which blocks emit hands to the sink: those compressed already, the
// oldest once it is and those after it that are, or all once they are.
enum class emit_mode { ready, oldest, all };

// Emits blocks in order. Before the end, two at most: the records they
// make wait in memory until the caller writes them.
flate_outcome emit(flate_blocks& f, flate_sink& sink, emit_mode mode) {
  std::size_t most = mode == emit_mode::all ? f.ring : 2;
  bool ready = true;
  for (bool wait = mode != emit_mode::ready; ready && most > 0 && f.emitted < f.queued;
       wait = mode == emit_mode::all, --most) {
    if (emit_oldest(f, sink, wait, ready) != flate_outcome::done)
      return flate_outcome::no_memory;
  }
  return flate_outcome::done;
}

bool has_buffers(const flate_slot& s) {
  return s.in && s.out.capacity >= deflate_block_bound(flate_block_size);
}

// Both buffers of a block, here, where a failure is the caller's to
// report: a thread allocates nothing (nor makes a heap of its own for it).
bool allocate_buffers(flate_slot& s) {
  if (!s.in) s.in.reset(static_cast<unsigned char*>(std::malloc(flate_window + flate_block_size)));
  return s.in && deflate_reserve(s.out, deflate_block_bound(flate_block_size));
}

// Short of memory, slot(queued) takes the buffers of a place whose block
// has gone out (once the oldest has, when none has yet): fewer blocks
// wait, and the run goes on. False when there is none.
bool borrow_buffers(flate_blocks& f, flate_sink& sink) {
  flate_slot& s = f.slot(f.queued);
  for (;;) {
    // The places after slot(queued) and before the oldest are free.
    for (std::uint64_t k = f.queued + 1; k < f.emitted + f.ring; ++k) {
      flate_slot& d = f.slot(k);
      if (!has_buffers(d)) continue;
      std::swap(s.in, d.in);
      std::swap(s.out.data, d.out.data);
      std::swap(s.out.capacity, d.out.capacity);
      return true;
    }
    if (f.emitted == f.queued || emit(f, sink, emit_mode::oldest) != flate_outcome::done)
      return false;
  }
}

// Makes slot(queued) the block being filled: a free place (the oldest
// emitted first when there is none), its buffers, and the window before
// it as its dictionary.
flate_outcome begin_block(flate_blocks& f, flate_sink& sink) {
  if (f.queued - f.emitted == f.ring &&
      emit(f, sink, emit_mode::oldest) != flate_outcome::done)
    return flate_outcome::no_memory;
  assert(f.queued - f.emitted < f.ring);
  flate_slot& s = f.slot(f.queued);
  assert(s.state == slot_state::free);
  if (!has_buffers(s) && !allocate_buffers(s) && !borrow_buffers(f, sink))
    return flate_outcome::no_memory;
  s.n = 0;
  s.dict_n = 0;
  if (f.queued > 0) {
    // The block before is whole (only the last is short), and no thread
    // writes its bytes: reading them beside its thread is safe. Its
    // buffer may have been lent to this place since: the bytes stay put.
    assert(f.slot(f.queued - 1).n == flate_block_size);
    s.dict_n = flate_window;
    std::memcpy(s.in.get(), f.last_bytes + flate_block_size - flate_window, flate_window);
  }
  s.state = slot_state::filling;
  f.filling = true;
  return flate_outcome::done;
}

}  // namespace

flate_blocks::~flate_blocks() { stop_threads(*this); }

void flate_blocks_deleter::operator()(flate_blocks* f) const { delete f; }

flate_blocks_handle flate_open(unsigned threads) {
  flate_blocks_handle f(new (std::nothrow) flate_blocks);
  if (!f) return nullptr;
  f->threads = threads < 1 ? 1 : threads;
  // Two places a thread: one block compressed while the one before waits
  // for the blocks older still. One thread: one filled while one is taken.
  f->ring = 2 * std::size_t{f->threads};
  f->slots.reset(new (std::nothrow) flate_slot[f->ring]);
  if (f->threads > 1) {
    f->workers.reset(new (std::nothrow) pthread_t[f->threads]);
    f->streams.reset(new (std::nothrow) deflate_handle[f->threads]);
    if (!f->workers || !f->streams) return nullptr;
  } else {
    f->no_more_threads = true;
  }
  if (!f->slots) return nullptr;
  return f;
}

flate_outcome flate_put(flate_blocks& f, const unsigned char* data, std::size_t n,
                        flate_sink& sink) {
  while (n > 0) {
    // A whole block waits for a byte after it before it goes: the last
    // block, whole or not, ends the stream.
    if (f.filling && f.slot(f.queued).n == flate_block_size &&
        (queue_block(f, block_end::sync) != flate_outcome::done ||
         emit(f, sink, emit_mode::ready) != flate_outcome::done))
      return flate_outcome::no_memory;
    if (!f.filling && begin_block(f, sink) != flate_outcome::done)
      return flate_outcome::no_memory;
    flate_slot& s = f.slot(f.queued);
    const std::size_t k = std::min(n, flate_block_size - s.n);
    std::memcpy(s.in.get() + flate_window + s.n, data, k);
    s.n += k;
    data += k;
    n -= k;
  }
  return flate_outcome::done;
}

flate_outcome flate_finish(flate_blocks& f, flate_sink& sink) {
  // With no bytes at all the one block is empty: it holds only the end.
  if (!f.filling && begin_block(f, sink) != flate_outcome::done)
    return flate_outcome::no_memory;
  if (queue_block(f, block_end::last) != flate_outcome::done ||
      emit(f, sink, emit_mode::all) != flate_outcome::done)
    return flate_outcome::no_memory;
  stop_threads(f);
  const unsigned char trailer[4] = {
      static_cast<unsigned char>(f.adler >> 24), static_cast<unsigned char>(f.adler >> 16),
      static_cast<unsigned char>(f.adler >> 8), static_cast<unsigned char>(f.adler)};
  return send(sink, trailer, sizeof trailer) ? flate_outcome::done : flate_outcome::no_memory;
}
