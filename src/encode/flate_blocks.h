// --encode flate's data compressed a block at a time on several threads and
// joined, in order, into one zlib stream: the same bytes whatever the count.
#pragma once

#include <cstddef>
#include <memory>

// Every block but the last holds this many bytes, counted from the data's
// start, so that where the blocks fall depends on the bytes alone; each is
// primed with the flate_window bytes before it.
inline constexpr std::size_t flate_block_size = 128 * 1024;
inline constexpr std::size_t flate_window = 32 * 1024;

// Takes the compressed stream a piece at a time; false without memory.
struct flate_sink {
  virtual bool take(const unsigned char* z, std::size_t n) = 0;

 protected:
  ~flate_sink() = default;
};

enum class flate_outcome { done, no_memory };

struct flate_blocks;

struct flate_blocks_deleter {
  void operator()(flate_blocks* f) const;
};
using flate_blocks_handle = std::unique_ptr<flate_blocks, flate_blocks_deleter>;

// A compressor on threads threads (1: on the caller's own, and where no
// thread can be had); null without memory. At most 2 * threads blocks wait
// at a time, each of flate_window + flate_block_size bytes and its output.
flate_blocks_handle flate_open(unsigned threads);

// Takes n more bytes. The blocks that have been compressed go to sink in
// order; when every place for a block is taken this waits for the oldest.
flate_outcome flate_put(flate_blocks& f, const unsigned char* data, std::size_t n,
                        flate_sink& sink);

// Compresses the last block, hands the rest of the stream to sink (its
// trailer last) and ends the threads.
flate_outcome flate_finish(flate_blocks& f, flate_sink& sink);
