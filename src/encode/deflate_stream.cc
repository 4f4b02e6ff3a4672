#include "encode/deflate_stream.h"

#include <zlib.h>

#include <climits>

struct deflate_stream {
  z_stream z{};
};

void deflate_deleter::operator()(deflate_stream* s) const {
  deflateEnd(&s->z);
  delete s;
}

deflate_handle deflate_open() {
  deflate_handle s(new (std::nothrow) deflate_stream);
  if (!s) return nullptr;
  if (deflateInit(&s->z, 6) != Z_OK) {
    // deflateEnd is harmless on a stream whose init failed.
    return nullptr;
  }
  return s;
}

int deflate_step(deflate_stream& s, const unsigned char*& data, std::size_t& n,
                 bool finish, unsigned char* out, std::size_t out_size,
                 std::size_t& produced) {
  // zlib counts in unsigned int: a larger input goes in pieces.
  const std::size_t piece = n > UINT_MAX ? UINT_MAX : n;
  s.z.next_in = const_cast<unsigned char*>(data);
  s.z.avail_in = static_cast<unsigned>(piece);
  s.z.next_out = out;
  s.z.avail_out = static_cast<unsigned>(out_size);
  const bool last = finish && piece == n;
  const int rc = deflate(&s.z, last ? Z_FINISH : Z_NO_FLUSH);
  if (rc == Z_STREAM_ERROR) return -1;
  const std::size_t used = piece - s.z.avail_in;
  data += used;
  n -= used;
  produced = out_size - s.z.avail_out;
  if (last) return rc == Z_STREAM_END ? 0 : 1;
  // Without a flush, a full output buffer is the sign of more to take out.
  return n > 0 || s.z.avail_out == 0;
}
