// Fuzz target: the encoder of --encode on any bytes. Every record holds at
// most the width and ends in CR LF; the tests' own ASCII85 decoder and
// zlib's inflate, and the decoder of --decode, give the bytes back and
// find the check line agreeing with them.
//
// Input: one byte for the form (its low bit: Flate) and the width (14 to
// 255), one for the size of the pieces the bytes are fed in, then the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encode/encoding.h"
#include "encode/file_decoder.h"
#include "encode/file_encoder.h"
#include "fuzz_check.h"
#include "support/encoded_reading.h"

const char fuzz_target_name[] = "encoder";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int method = data[0] & 1 ? encode_flate : encode_ascii85;
  const std::size_t width = 14 + (data[0] >> 1) % 242;
  const std::size_t piece = 1 + data[1] * 37u;
  const unsigned char* bytes = data + 2;
  const std::size_t n = size - 2;

  file_encoder e;
  std::string out;
  auto take = [&] {
    out.append(e.text.data, e.text.size);
    e.text.size = 0;
  };
  std::size_t at = piece < n ? piece : n;
  require(encoder_start(e, method, width, bytes, at, at == n) == 1, "start failed");
  take();
  while (at < n) {
    const std::size_t m = piece < n - at ? piece : n - at;
    require(encoder_put(e, bytes + at, m) == 1, "put failed");
    take();
    at += m;
  }
  require(encoder_finish(e) == 1, "finish failed");
  take();

  const encoded_reading r = read_encoded(out, width);
  if (!r.ok) std::fprintf(stderr, "%s\n", r.fault.c_str());
  require(r.ok, "the encoding does not read back");
  require(r.flate == (method == encode_flate), "the loader names the wrong form");
  require(r.data == std::string(reinterpret_cast<const char*>(bytes), n),
          "the data does not decode to the bytes");
  std::size_t records = 0;
  for (std::size_t i = 0; (i = out.find("\r\n", i)) != std::string::npos; i += 2) ++records;
  require(records == static_cast<std::size_t>(encoder_records(e)), "records miscounted");

  file_decoder d;
  std::string back;
  for (std::size_t pos = 0; pos < out.size();) {
    std::size_t lf = out.find('\n', pos);
    require(lf != std::string::npos, "a record without its LF");
    require(decoder_record(d, out.data() + pos, lf - pos,
                           [&](const unsigned char* b, std::size_t m) {
                             back.append(reinterpret_cast<const char*>(b), m);
                           }) == 1,
            "--decode refuses the encoding");
    pos = lf + 1;
  }
  require(decoder_finish(d) == 1, "--decode finds the data unended");
  require(d.check == decode_check::checked, "the check line is missing or not read");
  require(back == std::string(reinterpret_cast<const char*>(bytes), n),
          "--decode does not give the bytes back");
  return 0;
}
