// The Flate blocks compressed on threads: one zlib stream that inflates to
// the bytes for sizes around the blocks' edges, the same bytes whatever the
// threads and the pieces the bytes come in, each block primed with the one
// before, and a sink's failure handed back.
#include "encode/flate_blocks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "support/encoded_reading.h"

namespace {

constexpr std::size_t block = flate_block_size;

// Takes the stream whole, or refuses once it holds more than limit bytes.
struct string_sink final : flate_sink {
  std::string bytes;
  std::size_t limit = std::string::npos;
  bool take(const unsigned char* z, std::size_t n) override {
    if (bytes.size() + n > limit) return false;
    bytes.append(reinterpret_cast<const char*>(z), n);
    return true;
  }
};

// Text that compresses as PostScript does, with words that repeat.
std::string text_bytes(std::size_t n, unsigned seed) {
  static const char* const words[] = {"moveto ", "lineto ", "(Hello) show ", "0.5 setgray ",
                                      "stroke\n", "/F1 12 selectfont ", "72 ", "144.25 "};
  std::mt19937 g(seed);
  std::string s;
  while (s.size() < n) s += words[g() % 8];
  s.resize(n);
  return s;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

// The stream of bytes compressed on threads threads, fed in pieces of piece.
std::string compressed(const std::string& bytes, unsigned threads, std::size_t piece) {
  flate_blocks_handle f = flate_open(threads);
  EXPECT_TRUE(f);
  if (!f) return {};
  string_sink sink;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    EXPECT_EQ(flate_put(*f, p + at, n, sink), flate_outcome::done);
  }
  EXPECT_EQ(flate_finish(*f, sink), flate_outcome::done);
  return sink.bytes;
}

// zlib's own compression of the bytes as one stream at level 6.
std::string zlib_compressed(const std::string& bytes) {
  uLongf n = compressBound(bytes.size());
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                      reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6),
            Z_OK);
  out.resize(n);
  return out;
}

}  // namespace

TEST(FlateBlocks, EverySizeAroundTheBlocksInflatesToItsBytes) {
  const std::size_t sizes[] = {0,         1,         block - 1,     block,
                               block + 1, 2 * block, 5 * block + 17};
  for (std::size_t n : sizes)
    for (bool text : {true, false}) {
      const std::string bytes = text ? text_bytes(n, 1) : random_bytes(n, 2);
      const std::string one = compressed(bytes, 1, 65536);
      std::string back;
      ASSERT_TRUE(reference_inflate(one, back)) << n << (text ? " text" : " random");
      EXPECT_TRUE(back == bytes) << n;
      // The same bytes whatever the threads (more than the blocks too)
      // and however the bytes come.
      for (unsigned threads : {2u, 3u, 8u})
        for (std::size_t piece : {std::size_t{1000}, block + 3, std::size_t{1} << 24})
          EXPECT_TRUE(compressed(bytes, threads, piece) == one)
              << n << " bytes on " << threads << " threads in pieces of " << piece;
    }
}

TEST(FlateBlocks, OneBlockIsZlibsOwnStream) {
  // Header, data and Adler-32 trailer as zlib writes them for level 6.
  for (std::size_t n : {std::size_t{0}, std::size_t{9}, block - 1, block}) {
    const std::string bytes = text_bytes(n, 3);
    EXPECT_TRUE(compressed(bytes, 4, 4096) == zlib_compressed(bytes)) << n;
  }
}

TEST(FlateBlocks, EachBlockIsPrimedWithTheBytesBeforeIt) {
  // 16 KiB of random bytes over and over: each block after the first is
  // all matches into the window before it, so the stream holds the random
  // bytes once (and the matches), where blocks on their own would hold
  // them six times.
  const std::string unit = random_bytes(16 * 1024, 4);
  std::string bytes;
  while (bytes.size() < 6 * block) bytes += unit;
  const std::string z = compressed(bytes, 4, block);
  EXPECT_LT(z.size(), unit.size() * 3 / 2);
  std::string back;
  ASSERT_TRUE(reference_inflate(z, back));
  EXPECT_TRUE(back == bytes);
}

TEST(FlateBlocks, TextStaysWithinTwoPerCentOfOneStream) {
  const std::string bytes = text_bytes(12 * block + 5000, 5);
  const double blocks = static_cast<double>(compressed(bytes, 8, 100000).size());
  const double whole = static_cast<double>(zlib_compressed(bytes).size());
  EXPECT_LT(blocks, whole * 1.02);
}

TEST(FlateBlocks, ARefusingSinkIsHandedBack) {
  // The sink refuses at the first byte, within the blocks, and at the
  // trailer; every thread ends either way (the sanitizer build sees one
  // left running, or a block left unfreed).
  const std::string bytes = random_bytes(7 * block, 6);
  const std::size_t whole = compressed(bytes, 3, block).size();
  for (std::size_t limit : {std::size_t{0}, 3 * block, whole - 1}) {
    for (unsigned threads : {1u, 3u}) {
      flate_blocks_handle f = flate_open(threads);
      ASSERT_TRUE(f);
      string_sink sink;
      sink.limit = limit;
      flate_outcome r = flate_put(*f, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), sink);
      if (r == flate_outcome::done) r = flate_finish(*f, sink);
      EXPECT_EQ(r, flate_outcome::no_memory) << limit << " on " << threads;
      EXPECT_LE(sink.bytes.size(), limit);
    }
  }
}
