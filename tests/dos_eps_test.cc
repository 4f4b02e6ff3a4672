/*
 * Checks three things about DOS EPS files: how the binary header is decoded, whether its
 * PostScript section fits the file, and how its previews are named. Only the first test goes
 * through header bytes, by way of header_of; the others set fields of dos_eps_header directly, so
 * they do not depend on the decoding.
 */
#include "files/dos_eps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/dos_eps_files.h"

namespace {

// The zeroed buffer and the bounded copy let a file shorter than the header be tried without
// reading past its end.
bool header_of(const std::string& file, dos_eps_header& h) {
  unsigned char bytes[dos_eps_header_size] = {};
  std::memcpy(bytes, file.data(), std::min(file.size(), sizeof bytes));
  return read_dos_eps_header(bytes, h);
}

}  // namespace

TEST(DosEps, TheHeaderIsReadLittleEndian) {
  std::string file = dos_eps_file("%!PS\n");
  // Four different byte values, so that reading them in another order would give another number,
  // such as 0x01020304.
  set_header_value(file, 4, 0x04030201);
  set_header_value(file, 8, 0x80000005);
  set_header_value(file, 12, 0xFFFFFFFF);
  set_header_value(file, 16, 7);
  dos_eps_header h;
  ASSERT_TRUE(header_of(file, h));
  EXPECT_EQ(h.ps_offset, 0x04030201u);
  EXPECT_EQ(h.ps_length, 0x80000005u);  // the top bit is no sign
  EXPECT_EQ(h.wmf_offset, 0xFFFFFFFFu);
  EXPECT_EQ(h.wmf_length, 7u);
  // The 30 bytes of header plus the 5 of "%!PS\n" put the TIFF at 35.
  EXPECT_EQ(h.tiff_offset, 35u);
  EXPECT_EQ(h.tiff_length, fake_tiff().size());
  // Each text is longer than a header, so it is refused for its first bytes and not for its
  // length.
  for (const char* other : {"%!PS-Adobe-3.0 EPSF-3.0 and more bytes......",
                            "\xC5\xD0\xD3\xC7 and the rest of a header.....",
                            "\xC6\xD3\xD0\xC5 the magic the wrong way round"}) {
    EXPECT_FALSE(header_of(other, h)) << other;
  }
}

TEST(DosEps, TheSectionMustLieAfterTheHeaderAndWithinTheFile) {
  struct row {
    const char* name;
    std::uint32_t offset, length;
    std::int64_t size;
    bool fits;
  };
  // The sum 0xFFFFFFF0 + 0x20 is 0x100000010; kept in 32 bits it would wrap to 0x10 and seem to
  // fit the shorter file. A size of -1 leaves only the header's end, 30, to check against.
  const row rows[] = {
      {"right after the header", 30, 100, 130, true},
      {"up to the end exactly", 30, 100, 200, true},
      {"empty, at the end", 200, 0, 200, true},
      {"a length past the end", 30, 171, 200, false},
      {"an offset past the end", 201, 0, 200, false},
      {"inside the header", 29, 10, 200, false},
      {"at 0", 0, 10, 200, false},
      {"offset and length summing past 32 bits", 0xFFFFFFF0, 0x20, 0x100000010, true},
      {"offset and length past 32 bits, a shorter file", 0xFFFFFFF0, 0x20, 0xFFFFFFFF,
       false},
      {"a size not known", 1000, 1000, -1, true},
      {"a size not known, inside the header", 4, 1000, -1, false},
  };
  for (const row& r : rows) {
    dos_eps_header h;
    h.ps_offset = r.offset;
    h.ps_length = r.length;
    EXPECT_EQ(dos_eps_section_fits(h, r.size), r.fits) << r.name;
  }
}

TEST(DosEps, ThePreviewsAreNamedByTheirLengths) {
  // The WMF length comes first in each pair, then the TIFF length.
  const std::pair<std::pair<std::uint32_t, std::uint32_t>, const char*> rows[] = {
      {{0, 0}, ""},
      {{5, 0}, "WMF preview"},
      {{0, 5}, "TIFF preview"},
      {{5, 5}, "TIFF and WMF previews"},
  };
  for (const auto& [lengths, name] : rows) {
    dos_eps_header h;
    h.wmf_length = lengths.first;
    h.tiff_length = lengths.second;
    EXPECT_EQ(dos_eps_previews(h), name);
  }
}
