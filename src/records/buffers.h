// The two text buffers of a conversion: the file buffer that the fills write
// into, and the line buffer that the record breaker cuts records from.
#pragma once

#include <cstddef>
#include <cstdint>

// Every byte value is data, NUL included, so both buffers know their ends
// by length rather than by a terminating NUL.

inline constexpr std::uint32_t file_buff_size = 54000;  // characters per fill
inline constexpr std::size_t record_width = 80;  // a record is cut at 80
inline constexpr long line_buff_high = 260;      // line_buff is [0, 260]

// The text of the last fill, and the file cursor: the first character not
// yet moved into the line buffer.
struct file_buff {
  char* data = nullptr;  // room for file_buff_size characters and a NUL
  std::size_t length = 0;
  std::size_t cursor = 0;
  // The scanner's class of each stored character (records/ps_scanner.h),
  // room for file_buff_size; null: every character is program text.
  unsigned char* cls = nullptr;
};

// The text waiting for the record breaker: at most 80 characters between
// steps, in a buffer of 261 bytes.
struct line_buff {
  char* text = nullptr;
  std::size_t length = 0;
  unsigned char* cls = nullptr;  // as file_buff's, room for 261
  // The text at the front begins a line (or follows a cut inside a run of
  // hex digits that began one).
  int front_line_start = 1;
};

// The run counters of one file.
struct run_counters {
  std::int64_t in_lines = 0;    // input line ends and text ends met
  std::int64_t out_lines = 0;   // records written
  std::int64_t char_count = 0;  // input characters accounted for
};
