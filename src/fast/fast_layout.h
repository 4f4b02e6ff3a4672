// The fast path's one allocation: the text it cuts records from and its
// classes, the input block it fills the text from, and the output buffer.
#pragma once

#include <cstddef>

#include "common/buffers.h"
#include "common/output_writer.h"
#include "scan/ps_scanner.h"

// | text: head_room | fill: fill_room | text_slack |
// | classes: the same sizes, the class of each byte of the text |
// | block: block_size | block_slack | out: writer_buffers of out_size |
//
// The reads and writes past an end that the vector code makes, and the room
// each relies on:
// - the fill's vector stores run up to 31 bytes past the stored text and its
//   classes (63 where a whole window is stored piece by piece), into
//   text_slack; its vector loads run up to 31 bytes past the block's bytes
//   (63 for a window), into block_slack;
// - the CR scan of the records reads 64 bytes at a time from any place in
//   the text (and its classes), up to 63 bytes past its end, into
//   text_slack. The bytes read past an end are never taken.
namespace fast_layout {

inline constexpr std::size_t fill_vector_width = 32;  // the widest fill vector
inline constexpr std::size_t cr_scan_width = 64;

// Room for the rest carried in front of a fill (shorter than a window) and
// for what cuts push back in front of where they left off.
inline constexpr std::size_t head_room = 3 * max_window;
// A fill stores at most two bytes for each it takes (a CR added before a
// lone LF), and the line end of a comment that runs past its maximum (two
// more); the look past the text for an LF may store one more after it.
inline constexpr std::size_t fill_room = 2 * std::size_t{file_buff_size} + 3;
inline constexpr std::size_t text_slack = 64;
inline constexpr std::size_t text_size = head_room + fill_room + text_slack;
// Large, so that a pipe is read in few turns: each read wakes the writer at
// its other end.
inline constexpr std::size_t block_size = 1 << 19;
inline constexpr std::size_t block_slack = 64;
inline constexpr std::size_t out_size = 1 << 20;

inline constexpr std::size_t classes_offset = text_size;
inline constexpr std::size_t block_offset = classes_offset + text_size;
inline constexpr std::size_t out_offset = block_offset + block_size + block_slack;
inline constexpr std::size_t total_size = out_offset + writer_buffers * out_size;

// The rest carried in front of a fill is shorter than a record.
static_assert(head_room >= max_window);
static_assert(text_slack >= fill_vector_width - 1, "fill stores past the text");
inline constexpr std::size_t fill_window_width = 64;
static_assert(text_slack >= fill_window_width - 1, "window stores past the text");
static_assert(block_slack >= fill_window_width - 1, "window loads past the block");
static_assert(block_slack >= fill_vector_width - 1, "fill loads past the block");
static_assert(text_slack >= cr_scan_width - 1, "CR scan past the text");
// The scanner's look at a line is brought together in one block.
static_assert(block_size >= 2 * ps_line_lookahead);

}  // namespace fast_layout
