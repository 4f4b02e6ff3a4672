// The whole road of an encoded file through the built ruvek: --encode, the
// tests' own decoder (and zlib's inflate), and --decode back, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encode/encoding.h"
#include "encode/file_encoder.h"
#include "encode/flate_blocks.h"
#include "support/console_capture.h"
#include "support/encoded_reading.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

struct sample {
  std::string label, bytes;
};

// Sizes around the edges of the run's reads (the first 64 KiB, then blocks
// of 128 KiB), and runs of zeros at every alignment.
std::vector<sample> samples() {
  std::vector<sample> s;
  for (std::size_t n : {65535u, 65536u, 65537u, 65536u + 131071u, 65536u + 131072u,
                        65536u + 131073u, 65536u + 2 * 131072u, 1048579u})
    s.push_back({"random " + std::to_string(n), random_bytes(n, static_cast<unsigned>(n))});
  std::string zeros;
  for (std::size_t offset = 0; offset < 4; ++offset)
    for (std::size_t run = 1; run <= 9; ++run)
      zeros += std::string(offset, 'x') + std::string(run, '\0');
  s.push_back({"zero runs", zeros});
  s.push_back({"zeros at a block edge",
               random_bytes(65534, 9) + std::string(8, '\0') + random_bytes(131069, 10)});
  s.push_back({"a document",
               "%!PS-Adobe-3.0\r\n%%BoundingBox: (atend)\r\n%%EndComments\r\n"
               "/Helvetica findfont 12 scalefont setfont\r\n72 72 moveto (hi) show\r\n"
               "showpage\r\n%%Trailer\r\n%%BoundingBox: 0 0 612 792\r\n%%EOF\r\n"});
  return s;
}

std::string encode_run(const std::string& dir, const std::string& method,
                       const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"--encode", method};
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"in.bin", "out.enc"});
  const run_result r = run_ruvek(dir, args);
  EXPECT_EQ(r.status, 0) << r.console;
  return read_file(dir + "/out.enc");
}

std::string decode_run(const std::string& dir, const std::string& encoded) {
  write_file(dir + "/back.enc", encoded);
  const run_result r = run_ruvek(dir, {"--decode", "back.enc", "back.bin"});
  EXPECT_EQ(r.status, 0) << r.console;
  return read_file(dir + "/back.bin");
}

// The encoder library's encoding of bytes, fed in blocks of block bytes
// after a first block of first.
std::string library_encode(const std::string& bytes, int method, std::size_t first,
                           std::size_t block) {
  file_encoder e;
  std::string out;
  auto take = [&] {
    out.append(e.text.data, e.text.size);
    e.text.size = 0;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = std::min(first, bytes.size());
  EXPECT_EQ(encoder_start(e, method, 79, p, at, at == bytes.size()), 1);
  take();
  while (at < bytes.size()) {
    const std::size_t n = std::min(block, bytes.size() - at);
    EXPECT_EQ(encoder_put(e, p + at, n), 1);
    take();
    at += n;
  }
  EXPECT_EQ(encoder_finish(e), 1);
  take();
  std::size_t records = 0;
  for (std::size_t i = 0; (i = out.find("\r\n", i)) != std::string::npos; i += 2) ++records;
  EXPECT_EQ(static_cast<std::size_t>(encoder_records(e)), records);
  return out;
}

}  // namespace

TEST(EncodeRoundTrip, ShortInputsThroughTheEncoderAndBackThroughDecode) {
  // A run refuses an input of fewer than nine characters as empty, as a
  // conversion does; the encoder itself takes any input, the empty one too.
  temp_dir dir;
  for (std::size_t n = 0; n <= 8; ++n)
    for (int method : {encode_ascii85, encode_flate})
      for (std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{64}}) {
        SCOPED_TRACE(std::to_string(n) + " bytes, method " + std::to_string(method) +
                     ", first block " + std::to_string(first));
        const std::string bytes = random_bytes(n, static_cast<unsigned>(n + 40));
        const std::string encoded = library_encode(bytes, method, first, 3);
        const encoded_reading r = read_encoded(encoded, 79);
        ASSERT_TRUE(r.ok) << r.fault;
        EXPECT_EQ(r.data, bytes);
        EXPECT_EQ(decode_run(dir.path, encoded), bytes);
      }
}

TEST(EncodeRoundTrip, EveryInputComesBackByteForByte) {
  temp_dir dir;
  for (const sample& s : samples())
    for (const char* method : {"ascii85", "flate"}) {
      SCOPED_TRACE(s.label + ", " + method);
      write_file(dir / "in.bin", s.bytes);
      const std::string encoded = encode_run(dir.path, method);
      const encoded_reading r = read_encoded(encoded, 79);
      ASSERT_TRUE(r.ok) << r.fault;
      EXPECT_EQ(r.flate, std::string(method) == "flate");
      EXPECT_TRUE(r.data == s.bytes);
      EXPECT_TRUE(decode_run(dir.path, encoded) == s.bytes);
    }
}

TEST(EncodeRoundTrip, FlateWritesTheSameFileWhateverTheJobs) {
  // The Flate blocks fall at the same places on one thread or several
  // (--jobs, or every core without it): the files are the same, byte for
  // byte, and come back whole.
  temp_dir dir;
  const std::size_t block = flate_block_size;
  for (std::size_t n : {block - 1, block, block + 1, 4 * block + 9}) {
    SCOPED_TRACE(n);
    std::string bytes = random_bytes(n, static_cast<unsigned>(n));
    // Half of it text that repeats, so that the blocks have matches.
    for (std::size_t i = 0; i < n / 2; ++i) bytes[i] = "moveto lineto stroke\n"[i % 21];
    write_file(dir / "in.bin", bytes);
    const std::string on_every_core = encode_run(dir.path, "flate");
    EXPECT_TRUE(encode_run(dir.path, "flate", {"--jobs", "1"}) == on_every_core);
    EXPECT_TRUE(encode_run(dir.path, "flate", {"-j3"}) == on_every_core);
    const encoded_reading r = read_encoded(on_every_core, 79);
    ASSERT_TRUE(r.ok) << r.fault;
    EXPECT_TRUE(r.data == bytes);
    EXPECT_TRUE(decode_run(dir.path, on_every_core) == bytes);
  }
}

TEST(EncodeRoundTrip, EveryWidthHoldsItsRecords) {
  temp_dir dir;
  const std::string bytes =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%Title: " + std::string(300, 'w') + " and more\n" +
      "%%EndComments\n" + random_bytes(3000, 4);
  write_file(dir / "in.bin", bytes);
  for (int width : {14, 15, 42, 43, 62, 63, 80, 255})
    for (const char* method : {"ascii85", "flate"}) {
      SCOPED_TRACE(std::to_string(width) + " " + method);
      const std::string encoded =
          encode_run(dir.path, method, {"--width", std::to_string(width)});
      const encoded_reading r = read_encoded(encoded, static_cast<std::size_t>(width));
      ASSERT_TRUE(r.ok) << r.fault;
      EXPECT_TRUE(r.data == bytes);
      EXPECT_TRUE(decode_run(dir.path, encoded) == bytes);
    }
}

TEST(EncodeRoundTrip, RecordsThatCameBackChangedStillDecode) {
  // LF alone, CR LF, blanks padding each record to the width, as record
  // systems give files back.
  temp_dir dir;
  const std::string bytes = random_bytes(20000, 11) + std::string(12, '\0');
  write_file(dir / "in.bin", bytes);
  for (const char* method : {"ascii85", "flate"}) {
    const std::string encoded = encode_run(dir.path, method);
    std::string lf, padded;
    std::size_t at = 0;
    for (std::size_t e; (e = encoded.find("\r\n", at)) != std::string::npos; at = e + 2) {
      const std::string record = encoded.substr(at, e - at);
      lf += record + "\n";
      padded += record + std::string(79 - record.size(), ' ') + "\r\n";
    }
    EXPECT_TRUE(decode_run(dir.path, lf) == bytes) << method;
    EXPECT_TRUE(decode_run(dir.path, padded) == bytes) << method;
    // The last record without its line end.
    EXPECT_TRUE(decode_run(dir.path, encoded.substr(0, encoded.size() - 2)) == bytes);
  }
}

TEST(EncodeRoundTrip, PipesCarryBothWays) {
  temp_dir dir;
  const std::string bytes = random_bytes(300000, 12);
  write_file(dir / "in.bin", bytes);
  for (const char* method : {"ascii85", "flate"}) {
    const command_result r = run_command(
        {"sh", "-c",
         "cd \"$0\" && cat in.bin | \"$1\" --encode \"$2\" - - 2>/dev/null > pipe.enc && "
         "cat pipe.enc | \"$1\" --decode - - 2>/dev/null > pipe.bin",
         dir.path, RUVEK_BINARY, method},
        60);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(read_file(dir / "pipe.bin") == bytes) << method;
    EXPECT_TRUE(read_encoded(read_file(dir / "pipe.enc"), 79).data == bytes) << method;
  }
}
