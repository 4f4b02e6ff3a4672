#include "encode/deflate_stream.h"

#include <zlib.h>

#include <cassert>
#include <climits>
#include <cstdlib>
#include <new>

struct deflate_stream {
  z_stream z{};
};

void deflate_deleter::operator()(deflate_stream* s) const {
  deflateEnd(&s->z);
  delete s;
}

deflate_output::~deflate_output() { std::free(data); }

deflate_handle deflate_open() {
  deflate_handle s(new (std::nothrow) deflate_stream);
  if (!s) return nullptr;
  // Raw deflate: the zlib header and trailer are the whole stream's, not a
  // block's. deflateEnd is harmless on a stream whose init failed.
  if (deflateInit2(&s->z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return nullptr;
  return s;
}

std::size_t deflate_block_bound(std::size_t n) {
  // zlib's own bound for level 6 and its default window and memory, and
  // room for the flush's stored block.
  return n + (n >> 12) + (n >> 14) + (n >> 25) + 64;
}

bool deflate_reserve(deflate_output& out, std::size_t n) {
  if (n <= out.capacity) return true;
  void* bigger = std::realloc(out.data, n);
  if (!bigger) return false;
  out.data = static_cast<unsigned char*>(bigger);
  out.capacity = n;
  return true;
}

deflate_outcome deflate_block(deflate_stream& s, const unsigned char* dict,
                              std::size_t dict_n, const unsigned char* data,
                              std::size_t n, block_end end, deflate_output& out) {
  // zlib counts in unsigned int; the blocks are far smaller.
  assert(n <= UINT_MAX / 2 && dict_n <= 32 * 1024);
  out.size = 0;
  if (!deflate_reserve(out, deflate_block_bound(n))) return deflate_outcome::no_memory;
  z_stream& z = s.z;
  deflateReset(&z);
  if (dict_n > 0) deflateSetDictionary(&z, dict, static_cast<uInt>(dict_n));
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(n);
  const int flush = end == block_end::last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    z.next_out = out.data + out.size;
    z.avail_out = static_cast<uInt>(out.capacity - out.size);
    const int rc = deflate(&z, flush);
    out.size = out.capacity - z.avail_out;
    if (rc == Z_STREAM_ERROR) return deflate_outcome::no_memory;
    // A flush is complete when it left room; the last block when the
    // stream has ended.
    if (end == block_end::last ? rc == Z_STREAM_END : z.avail_out > 0)
      return deflate_outcome::done;
    // The bound fell short: more room, and on.
    if (!deflate_reserve(out, out.capacity * 2)) return deflate_outcome::no_memory;
  }
}
