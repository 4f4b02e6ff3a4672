/*
 * Decodes the fixed-size DOS EPS header into offsets and lengths, checks the bounds of the
 * PostScript section, and words which previews are present. The last two steps work on a header
 * that read_dos_eps_header has filled.
 */
#include "files/dos_eps.h"

#include <cstring>

namespace {

std::uint32_t little_endian(const unsigned char* b) {
  // Each byte is widened before its shift, as a plain int would have b[3] shifted into its sign
  // bit.
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

bool read_dos_eps_header(const unsigned char (&bytes)[dos_eps_header_size],
                         dos_eps_header& h) {
  if (std::memcmp(bytes, dos_eps_magic, sizeof dos_eps_magic) != 0) return false;
  h.ps_offset = little_endian(bytes + 4);
  h.ps_length = little_endian(bytes + 8);
  h.wmf_offset = little_endian(bytes + 12);
  h.wmf_length = little_endian(bytes + 16);
  h.tiff_offset = little_endian(bytes + 20);
  h.tiff_length = little_endian(bytes + 24);
  return true;
}

bool dos_eps_section_fits(const dos_eps_header& h, std::int64_t size) {
  if (h.ps_offset < dos_eps_header_size) return false;
  // Added in 64 bits: offset 4294967295 and length 1 give 4294967296, where 32 bits would wrap to
  // 0.
  const std::int64_t end = static_cast<std::int64_t>(h.ps_offset) + h.ps_length;
  return size < 0 || end <= size;
}

std::string dos_eps_previews(const dos_eps_header& h) {
  if (h.tiff_length && h.wmf_length) return "TIFF and WMF previews";
  if (h.tiff_length) return "TIFF preview";
  if (h.wmf_length) return "WMF preview";
  return "";
}
