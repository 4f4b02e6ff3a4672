#include "encode/file_encoder.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>

#include "encode/comment_records.h"
#include "encode/dsc_header.h"
#include "encode/encoding.h"

void record_text_buffer::lend(char* bytes, std::size_t room) {
  data = bytes;
  capacity = room;
  size = 0;
}

bool record_text_buffer::reserve(std::size_t n) {
  if (size + n <= capacity) return true;
  const std::size_t want = (size + n) * 2;
  std::unique_ptr<char[]> bigger(new (std::nothrow) char[want]);
  if (!bigger) return false;
  if (size) std::memcpy(bigger.get(), data, size);
  own = std::move(bigger);
  data = own.get();
  capacity = want;
  return true;
}

namespace {

bool append_text(file_encoder& e, const std::string& s) {
  if (s.empty()) return true;
  if (!e.text.reserve(s.size())) return false;
  std::memcpy(e.text.data + e.text.size, s.data(), s.size());
  e.text.size += s.size();
  return true;
}

bool put_a85(file_encoder& e, const unsigned char* data, std::size_t n) {
  if (!e.text.reserve(a85_put_bound(n, e.width))) return false;
  e.text.size += a85_put(e.a85, data, n, e.text.data + e.text.size,
                         e.text.capacity - e.text.size);
  return true;
}

// The compressed stream into ASCII85 records.
struct a85_sink final : flate_sink {
  file_encoder& e;
  explicit a85_sink(file_encoder& to) : e(to) {}
  bool take(const unsigned char* z, std::size_t n) override { return put_a85(e, z, n); }
};

bool put_data(file_encoder& e, const unsigned char* data, std::size_t n,
              bool finish) {
  if (!form_deflated(e.method)) return put_a85(e, data, n);
  a85_sink sink(e);
  const flate_outcome r = finish ? flate_finish(*e.deflate, sink)
                                 : flate_put(*e.deflate, data, n, sink);
  return r == flate_outcome::done;
}

// The records of the comment lines; a line that cannot be cut at the
// width is left out (a comment adds nothing to the drawing).
bool comment_lines(file_encoder& e, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    e.other_records += comment_records(line, e.width, out);
  return append_text(e, out);
}

}  // namespace

bool encoder_start(file_encoder& e, int method, std::size_t width,
                  const unsigned char* first, std::size_t n, bool whole) {
  e.method = method;
  e.width = width;
  e.a85 = a85_records{};
  e.a85.width = width;
  e.tail = tail_window{};
  e.check = check_values{};
  e.other_records = 0;
  e.text.size = 0;
  if (form_deflated(method)) {
    e.deflate = flate_open(e.flate_threads);
    if (!e.deflate) return false;
  }
  if (!comment_lines(e, dsc_header(first, n, whole))) return false;
  std::string loader;
  e.other_records += word_records(loader_line(method), width, loader);
  if (!append_text(e, loader)) return false;
  return encoder_put(e, first, n);
}

bool encoder_put(file_encoder& e, const unsigned char* data, std::size_t n) {
  tail_put(e.tail, data, n);
  e.check.length += n;
  e.check.crc = static_cast<std::uint32_t>(crc32_z(e.check.crc, data, n));
  return put_data(e, data, n, false);
}

bool encoder_finish(file_encoder& e) {
  if (!put_data(e, nullptr, 0, true)) return false;
  if (!e.text.reserve(a85_finish_bound)) return false;
  e.text.size += a85_finish(e.a85, e.text.data + e.text.size,
                            e.text.capacity - e.text.size);
  e.deflate.reset();
  if (!comment_lines(e, dsc_trailer(e.tail))) return false;
  std::string check;
  e.other_records += check_records(e.check, e.width, check);
  return append_text(e, check);
}
