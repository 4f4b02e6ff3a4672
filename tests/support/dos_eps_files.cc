/*
 * Builds DOS EPS files in memory: a 30-byte header, then the PostScript section and the preview in
 * either order, with the header's offsets worked out from that order.
 */
#include "support/dos_eps_files.h"

void set_header_value(std::string& file, std::size_t at, std::uint32_t value) {
  // Lowest byte first: 0x1234 is stored as 34 12 00 00.
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string fake_tiff() {
  std::string t = "II*";
  t += '\0';
  for (int i = 0; i < 1024; ++i) t += static_cast<char>(i & 0xFF);
  return t;
}

std::string dos_eps_file(const std::string& postscript, bool preview_first,
                         const std::string& preview) {
  const std::string tiff = preview.empty() ? fake_tiff() : preview;
  std::string file = "\xC5\xD0\xD3\xC6" + std::string(26, '\0');
  // With 100 bytes of PostScript placed first, ps_at is 30 and tiff_at is 130.
  const std::size_t ps_at = preview_first ? 30 + tiff.size() : 30;
  const std::size_t tiff_at = preview_first ? 30 : 30 + postscript.size();
  set_header_value(file, 4, static_cast<std::uint32_t>(ps_at));
  set_header_value(file, 8, static_cast<std::uint32_t>(postscript.size()));
  set_header_value(file, 20, static_cast<std::uint32_t>(tiff_at));
  set_header_value(file, 24, static_cast<std::uint32_t>(tiff.size()));
  file[28] = file[29] = '\xFF';  // no checksum
  return file + (preview_first ? tiff + postscript : postscript + tiff);
}
