// The Flate compression of --encode flate: zlib's deflate, streamed, in the
// zlib format that a PostScript /FlateDecode filter reads.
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

// Compresses n bytes (finish: they are the last, and the stream is ended),
// handing each piece of compressed bytes to sink(bytes, count) as it is
// made. Returns 1; 0 when zlib fails (no memory).
template <class Sink>
int deflate_put(deflate_stream& s, const unsigned char* data, std::size_t n,
                bool finish, Sink sink);

// The untemplated step behind deflate_put: takes the input, fills out
// (room for out_size), and says through produced how much; returns 1 while
// there is more to take out, 0 when the input is used up (and, finishing,
// the stream ended), -1 on a zlib failure.
int deflate_step(deflate_stream& s, const unsigned char*& data, std::size_t& n,
                 bool finish, unsigned char* out, std::size_t out_size,
                 std::size_t& produced);

template <class Sink>
int deflate_put(deflate_stream& s, const unsigned char* data, std::size_t n,
                bool finish, Sink sink) {
  unsigned char out[64 * 1024];
  for (;;) {
    std::size_t produced = 0;
    const int more = deflate_step(s, data, n, finish, out, sizeof out, produced);
    if (more < 0) return 0;
    if (produced) sink(out, produced);
    if (!more) return 1;
  }
}
