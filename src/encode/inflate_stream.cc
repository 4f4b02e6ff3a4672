/*
 * Runs zlib's inflate over input that comes in pieces, one output buffer a step. The z_stream
 * carries the state between steps, and each step moves the caller's data and n past what it
 * consumed.
 */
#include "encode/inflate_stream.h"

#include <zlib.h>

#include <climits>
#include <new>

struct inflate_stream {
  z_stream z{};
  bool ended = false;
};

void inflate_deleter::operator()(inflate_stream* s) const {
  inflateEnd(&s->z);
  delete s;
}

inflate_handle inflate_open() {
  inflate_handle s(new (std::nothrow) inflate_stream);
  // Should inflateInit fail, the deleter still runs inflateEnd, which only returns an error on the
  // zeroed z.
  if (!s || inflateInit(&s->z) != Z_OK) return nullptr;
  return s;
}

bool inflate_done(const inflate_stream& s) { return s.ended; }

int inflate_step(inflate_stream& s, const unsigned char*& data, std::size_t& n,
                 unsigned char* out, std::size_t out_size,
                 std::size_t& produced, std::string& what) {
  produced = 0;
  if (s.ended) {
    if (n == 0) return 0;
    what = "data after the end of its Flate stream";
    return -1;
  }
  // avail_in is an unsigned int: what exceeds it stays in n, and the step returns 1 for another
  // turn.
  const std::size_t piece = n > UINT_MAX ? UINT_MAX : n;
  s.z.next_in = const_cast<unsigned char*>(data);
  s.z.avail_in = static_cast<unsigned>(piece);
  s.z.next_out = out;
  s.z.avail_out = static_cast<unsigned>(out_size);
  // After an exactly full buffer the next call may give Z_BUF_ERROR with nothing produced;
  // avail_out is then not 0, so the step returns 0.
  const int rc = inflate(&s.z, Z_NO_FLUSH);
  const std::size_t used = piece - s.z.avail_in;
  data += used;
  n -= used;
  produced = out_size - s.z.avail_out;
  if (rc == Z_STREAM_END) {
    s.ended = true;
    if (n == 0) return 0;
    what = "data after the end of its Flate stream";
    return -1;
  }
  if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR) {
    what = std::string("Flate data that is not valid (") +
           (s.z.msg ? s.z.msg : "zlib refuses it") + ")";
    return -1;
  }
  if (rc == Z_MEM_ERROR) {
    what = "Flate data that needs more memory than there is";
    return -1;
  }
  // Z_OK or Z_BUF_ERROR: more while the output buffer came back full.
  return n > 0 || s.z.avail_out == 0;
}
