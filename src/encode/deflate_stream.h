// The Flate compression of one block of --encode flate's data: zlib's raw
// deflate at level 6, primed with the bytes before the block and ended on
// a byte boundary, so that the blocks join into one stream (flate_blocks.h).
#pragma once

#include <cstddef>
#include <memory>

struct deflate_stream;

struct deflate_deleter {
  void operator()(deflate_stream* s) const;
};
using deflate_handle = std::unique_ptr<deflate_stream, deflate_deleter>;

// A compressor at zlib's level 6 (gzip's default); null without memory.
deflate_handle deflate_open();

// The compressed bytes of a block, in a buffer from malloc.
struct deflate_output {
  unsigned char* data = nullptr;
  std::size_t size = 0, capacity = 0;
  deflate_output() = default;
  deflate_output(const deflate_output&) = delete;
  deflate_output& operator=(const deflate_output&) = delete;
  ~deflate_output();
};

// The most bytes a block of n bytes compresses to (a sync flush's empty
// stored block and the bits before it included).
std::size_t deflate_block_bound(std::size_t n);

// Room for at least n bytes in out (its bytes kept); false without memory.
// A block's room taken beforehand spares deflate_block an allocation.
bool deflate_reserve(deflate_output& out, std::size_t n);

// How a block ends: with an empty stored block after it (the stream goes
// on), or with the stream's last block.
enum class block_end { sync, last };

enum class deflate_outcome { done, no_memory };

// Compresses the n bytes of data into out (replacing what it held), the
// dict_n bytes before them (at most 32 KiB) its dictionary. s is reset
// first: the result depends on the bytes alone, not on the blocks before.
deflate_outcome deflate_block(deflate_stream& s, const unsigned char* dict,
                              std::size_t dict_n, const unsigned char* data,
                              std::size_t n, block_end end, deflate_output& out);
