// The header of a DOS EPS file: four magic bytes, then where its PostScript
// section and its previews (WMF, TIFF) lie, as Windows programs and epstool
// write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t dos_eps_header_size = 30;

// The first bytes of every DOS EPS file (C5 D0 D3 C6).
inline constexpr unsigned char dos_eps_magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

struct dos_eps_header {
  std::uint32_t ps_offset = 0, ps_length = 0;
  std::uint32_t wmf_offset = 0, wmf_length = 0;
  std::uint32_t tiff_offset = 0, tiff_length = 0;
};

// Reads the header from its 30 bytes (little-endian 32-bit offsets and
// lengths from byte 4 on; the checksum at 28 is not looked at). Returns
// false when the bytes do not begin with the magic.
bool read_dos_eps_header(const unsigned char (&bytes)[dos_eps_header_size],
                         dos_eps_header& h);

// Whether the PostScript section lies after the header and within a file of
// size bytes (size unknown: -1, then only the header is checked against).
bool dos_eps_section_fits(const dos_eps_header& h, std::int64_t size);

// The previews the file holds: "TIFF preview", "WMF preview", "TIFF and WMF
// previews", or "" for none.
std::string dos_eps_previews(const dos_eps_header& h);
