// The fast path's one allocation: the text it cuts records from, the input
// block it fills the text from, and the output buffer, in that order.
#pragma once

#include <cstddef>

#include "records/buffers.h"

// | text: head_room | fill: file_buff_size | text_slack |
// | block: block_size | block_slack | out: out_size |
//
// The reads and writes past an end that the vector code makes, and the room
// each relies on:
// - the fill's vector stores run up to 31 bytes past the stored text, into
//   text_slack; its vector loads run up to 31 bytes past the block's bytes,
//   into block_slack, and read the byte before the first (text_slack's last
//   byte when a block's first byte is read);
// - the comment scan reads up to 15 bytes past the block's bytes;
// - the CR scan of the records reads 64 bytes at a time from any place in
//   the text, up to 63 bytes past its end: past text_slack into the block,
//   which is safe only because the block follows the text in the same
//   allocation. The bytes read past an end are never taken.
namespace fast_layout {

inline constexpr std::size_t fill_vector_width = 32;  // the widest fill vector
inline constexpr std::size_t comment_scan_width = 16;
inline constexpr std::size_t cr_scan_width = 64;

inline constexpr std::size_t head_room = 128;  // room for the carried rest
inline constexpr std::size_t text_slack = 32;
inline constexpr std::size_t text_size = head_room + file_buff_size + text_slack;
inline constexpr std::size_t block_size = 1 << 16;
inline constexpr std::size_t block_slack = 32;
inline constexpr std::size_t out_size = 1 << 17;

inline constexpr std::size_t block_offset = text_size;
inline constexpr std::size_t out_offset = block_offset + block_size + block_slack;
inline constexpr std::size_t total_size = out_offset + out_size;

// The rest carried in front of a fill is shorter than a record.
static_assert(head_room >= record_width);
static_assert(text_slack >= fill_vector_width - 1, "fill stores past the text");
static_assert(text_slack >= 1, "the byte before the block is read");
static_assert(block_slack >= fill_vector_width - 1, "fill loads past the block");
static_assert(block_slack >= comment_scan_width - 1, "comment scan past the block");
// The CR scan runs out of the text into the block that follows it.
static_assert(block_offset == text_size, "the block follows the text");
static_assert(text_slack + block_size >= cr_scan_width - 1,
              "CR scan past the text");

}  // namespace fast_layout
