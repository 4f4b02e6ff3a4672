// Test helper: made-up DOS EPS files, a header before a PostScript section
// and a preview of bytes that no PostScript reader takes.
#pragma once

#include <cstdint>
#include <string>

// The preview stands before the PostScript section (preview_first) or
// after it. The header's offsets and lengths may be changed afterwards.
std::string dos_eps_file(const std::string& postscript, bool preview_first = false,
                         const std::string& preview = "");

// Sets the 32-bit little-endian value at byte at of a DOS EPS header.
void set_header_value(std::string& file, std::size_t at, std::uint32_t value);

// A fake TIFF: its magic and bytes of every value.
std::string fake_tiff();
