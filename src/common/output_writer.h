// The fast path's output writer: whole buffers handed over by the main
// thread and written to their stream, in order, by a thread of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

inline constexpr int writer_buffers = 3;
static_assert(writer_buffers >= 2, "one filled while another is written");

// The thread and what it shares with the main thread (output_writer.cc).
struct writer_thread;
void end_writer_thread(writer_thread* t);
struct writer_thread_end {
  void operator()(writer_thread* t) const { end_writer_thread(t); }
};

// A buffer handed over: its first n bytes, to be written to stream, with
// their writing back begun at once when write_back is set.
struct writer_item {
  char* bytes = nullptr;
  std::size_t n = 0;
  std::FILE* stream = nullptr;
  bool write_back = false;
};

// The main thread fills current and hands it over; the others are written
// or free. The thread is started by the hand-over that finds an earlier
// buffer not yet written (a short output is written by the main thread, at
// the drain), and kept for every later stream. Until it is started, or when
// it cannot be, the buffers handed over wait in pending and the main thread
// writes them itself.
struct output_writer {
  char* buffer[writer_buffers] = {};
  char* current = nullptr;
  // Handed over while there is no thread (bytes null: none).
  writer_item pending;
  int failed = 0;          // the errno of a failed write of the main thread's own
  bool no_thread = false;  // the thread could not be started
  // The errno of the failed write that the last hand-over or drain
  // returning false reported.
  int error = 0;
  // Destroying the writer ends its thread (after the write under way).
  std::unique_ptr<writer_thread, writer_thread_end> thread;
};

// Readies a new writer over writer_buffers buffers of size bytes each
// from base.
void writer_start(output_writer& w, char* base, std::size_t size);

// Hands the first n bytes of w.current over, to be written to stream after
// everything handed over before (with their writing back begun at once when
// write_back is set, see begin_write_back), and makes a free buffer current
// (waiting for one only when none is free). Returns false when a write has
// failed since the last drain, this buffer's or an earlier one's, its errno
// in w.error: nothing after the failed write is written, and the caller
// reports it.
bool writer_hand_over(output_writer& w, std::FILE* stream, std::size_t n,
                     bool write_back);

// Waits until everything handed over is written. Returns false when a
// write failed since the last drain (its errno in w.error; the caller
// reports it); either way the writer is idle and ready for more.
bool writer_drain(output_writer& w);
