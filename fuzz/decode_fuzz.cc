// Fuzz target: the decoder of --decode on any bytes. Every file is either
// refused with a fault or given back; fed in pieces of any size it reads
// as it does record by record; its memory stays within a bound whatever
// the records hold; the ASCII85 form never gives more than four bytes a
// character.
//
// Input: one byte for the size of the pieces the records are cut into (0:
// whole records), then the file.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "encode/file_decoder.h"
#include "fuzz_check.h"

const char fuzz_target_name[] = "decode";

namespace {

struct outcome {
  bool ok = false;
  std::string fault;
  decode_check check = decode_check::none_found;
  std::uint64_t length = 0;  // of the bytes given back, kept only as counts
  std::uint32_t crc = 0;
};

// The decoder's own storage: none of it grows with a record's length.
void require_bounded(const file_decoder& d) {
  require(d.word.size() <= 64, "a loader word held whole");
  require(d.comment.size() <= 256, "a trailer comment held whole");
  require(d.check_joined.size() <= 512, "a check line held whole");
  require(d.bytes.capacity() <= 2 * a85_decode_bound(16 * 1024), "a record's data held whole");
  require(d.words.size() <= 8, "more loader words than a loader has");
}

outcome decode(const char* text, std::size_t n, std::size_t piece) {
  file_decoder d;
  outcome r;
  auto sink = [&](const unsigned char* b, std::size_t m) {
    r.length += m;
    r.crc = static_cast<std::uint32_t>(crc32_z(r.crc, b, m));
  };
  auto refused = [&] {
    require(!d.fault.empty(), "refused without a fault");
    r.fault = d.fault;
    r.check = d.check;
    return r;
  };
  for (std::size_t at = 0; at < n;) {
    const char* lf = static_cast<const char*>(std::memchr(text + at, '\n', n - at));
    const std::size_t record_end = lf ? static_cast<std::size_t>(lf - text) : n;
    const std::size_t end = piece && record_end - at > piece ? at + piece : record_end;
    if (!decoder_piece(d, text + at, end - at, sink)) return refused();
    require_bounded(d);
    if (end == record_end && lf) {
      if (!decoder_end_record(d)) return refused();
      at = end + 1;
    } else {
      at = end;
    }
  }
  if (!decoder_finish(d)) return refused();
  require(d.fault.empty(), "given back with a fault");
  if (d.method == encode_ascii85)
    require(r.length <= 4 * static_cast<std::uint64_t>(n), "more bytes than the text holds");
  if (d.check == decode_check::checked)
    require(d.given.length == r.length && d.given.crc == r.crc, "the check counts other bytes");
  r.ok = true;
  r.check = d.check;
  return r;
}

// The record a fault names (its first number), or the fault itself.
std::string record_of(const std::string& fault) {
  const std::size_t at = fault.find_first_of("0123456789");
  if (at == std::string::npos) return fault;
  return fault.substr(at, fault.find_first_not_of("0123456789", at) - at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::size_t piece = data[0];
  const char* text = reinterpret_cast<const char*>(data) + 1;
  const std::size_t n = size - 1;
  const outcome whole = decode(text, n, 0);
  if (piece == 0) return 0;
  const outcome cut = decode(text, n, piece);
  if (cut.ok != whole.ok || record_of(cut.fault) != record_of(whole.fault))
    std::fprintf(stderr, "whole: %s\npieces: %s\n", whole.fault.c_str(), cut.fault.c_str());
  // Two faults in one record of Flate data may be found in either order.
  require(cut.ok == whole.ok && record_of(cut.fault) == record_of(whole.fault),
          "pieces of a record read otherwise than the whole record");
  require(!whole.ok || cut.check == whole.check, "pieces of a record check otherwise");
  require(!whole.ok || (cut.length == whole.length && cut.crc == whole.crc),
          "pieces of a record give other bytes");
  return 0;
}
