// The two text buffers of a conversion: the file buffer that the fills write
// into, and the line buffer that the record breaker cuts records from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "options/run_options.h"

// Every byte value is data, NUL included, so both buffers know their ends
// by length rather than by a terminating NUL.

inline constexpr std::uint32_t file_buff_size = 54000;  // characters per fill
// The window in which a record's cut is sought: one character more than the
// record may hold (79 unless the run asks for another length).
inline constexpr std::size_t default_window = 80;
// The window of the widest records (--width max_record_length); the
// record buffers and the fast path's head room are sized from it.
inline constexpr std::size_t max_window = std::size_t{max_record_length} + 1;
// line_buff is [0, line_buff_high]: a window, what a cut pushes back in front
// of the rest, and the rest (260 was room enough for the default window).
inline constexpr long line_buff_high = 3 * max_window + 20;

// Every buffer of a conversion comes from malloc, which says when there is
// none (operator new would call the run's new handler, whose message is not
// the buffer's), and goes back to free through a heap_buffer.
struct heap_free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using heap_buffer = std::unique_ptr<T, heap_free>;

// The text of the last fill, and the file cursor: the first character not
// yet moved into the line buffer.
struct file_buff {
  char* data = nullptr;  // room for file_buff_size characters and a NUL
  std::size_t length = 0;
  std::size_t cursor = 0;
  // The scanner's class of each stored character (scan/ps_scanner.h),
  // room for file_buff_size; null: every character is program text.
  unsigned char* cls = nullptr;
};

// The text waiting for the record breaker: at most a window of characters
// between steps, in a buffer of line_buff_high + 1 bytes.
struct line_buff {
  char* text = nullptr;
  std::size_t length = 0;
  unsigned char* cls = nullptr;  // as file_buff's, room for 261
  // The text at the front begins a line (or follows a cut inside a run of
  // hex digits that began one).
  int front_line_start = 1;
  std::size_t window = default_window;  // 2 to max_window
};

// The run counters of one file.
struct run_counters {
  std::int64_t in_lines = 0;    // input line ends and text ends met
  std::int64_t out_lines = 0;   // records written
  std::int64_t char_count = 0;  // input characters accounted for
};
