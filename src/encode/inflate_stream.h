// The Flate decompression of --decode for an encode_flate file: zlib's
// inflate, streamed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct inflate_stream;

struct inflate_deleter {
  void operator()(inflate_stream* s) const;
};
using inflate_handle = std::unique_ptr<inflate_stream, inflate_deleter>;

// A decompressor of the zlib format; null without memory.
inflate_handle inflate_open();

enum : int { inflate_going, inflate_ended, inflate_bad };

// Decompresses n bytes, handing the bytes made to sink(bytes, count).
// Returns inflate_going, inflate_ended once the stream has ended (bytes
// after its end: inflate_bad), or inflate_bad with what naming the fault.
template <class Sink>
int inflate_put(inflate_stream& s, const unsigned char* data, std::size_t n,
                Sink sink, std::string& what);

// The step behind inflate_put: takes the input, fills out (room for
// out_size) and says through produced how much; returns 1 while there is
// more to take out, 0 when the input is used up or the
// stream ended, -1 on a fault (what set).
int inflate_step(inflate_stream& s, const unsigned char*& data, std::size_t& n,
                 unsigned char* out, std::size_t out_size,
                 std::size_t& produced, std::string& what);

// Whether the stream has ended.
bool inflate_done(const inflate_stream& s);

template <class Sink>
int inflate_put(inflate_stream& s, const unsigned char* data, std::size_t n,
                Sink sink, std::string& what) {
  unsigned char out[64 * 1024];
  for (;;) {
    std::size_t produced = 0;
    const int more = inflate_step(s, data, n, out, sizeof out, produced, what);
    if (more < 0) return inflate_bad;
    if (produced) sink(out, produced);
    if (!more) break;
  }
  return inflate_done(s) ? inflate_ended : inflate_going;
}
