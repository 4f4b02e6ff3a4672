/*
 * Takes an encoded file apart in stages. read_encoded first cuts it into records, then moves one
 * index through header, loader, data and trailer, and last decodes the data with reference_ascii85
 * and, for a Flate loader, reference_inflate. The first fault ends the reading; the parts found up
 * to then are still returned, with ok left false.
 */
#include "support/encoded_reading.h"

#include <zlib.h>

#include <cstdint>

bool reference_ascii85(const std::string& text, std::string& bytes) {
  bytes.clear();
  std::string digits;  // the characters of the group being read
  const std::size_t end = text.find("~>");
  if (end == std::string::npos) return false;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f') continue;
    if (c == 'z') {
      // z stands for a whole group, so it may not occur inside one.
      if (!digits.empty()) return false;
      bytes.append(4, '\0');
      continue;
    }
    if (c < '!' || c > 'u') return false;
    digits += c;
    if (digits.size() == 5) {
      std::uint64_t v = 0;
      for (char d : digits) v = v * 85 + static_cast<std::uint64_t>(d - '!');
      // Five digits can exceed 32 bits: "uuuuu" is 4437053124, above the limit of 4294967295.
      if (v > 0xFFFFFFFFull) return false;
      for (int s = 24; s >= 0; s -= 8) bytes += static_cast<char>((v >> s) & 0xFF);
      digits.clear();
    }
  }
  // A last group of k characters carries k - 1 bytes, so a single character carries none and is an
  // error.
  if (digits.size() == 1) return false;
  if (!digits.empty()) {
    const std::size_t k = digits.size();
    // Filling up with the highest digit makes up for the digits left out, so the upper k - 1 bytes
    // come out right: "!!" becomes "!!uuu", or 614124, whose top byte is 0.
    std::string padded = digits + std::string(5 - k, 'u');
    std::uint64_t v = 0;
    for (char d : padded) v = v * 85 + static_cast<std::uint64_t>(d - '!');
    if (v > 0xFFFFFFFFull) return false;
    for (std::size_t i = 0; i < k - 1; ++i)
      bytes += static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
  return true;
}

bool reference_inflate(const std::string& z, std::string& bytes) {
  bytes.clear();
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return false;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  int rc = Z_OK;
  char out[16384];
  // Each turn hands over up to 16384 bytes. A stream cut short ends the loop with an error code in
  // place of Z_STREAM_END.
  while (rc == Z_OK) {
    s.next_out = reinterpret_cast<Bytef*>(out);
    s.avail_out = sizeof out;
    rc = inflate(&s, Z_NO_FLUSH);
    bytes.append(out, sizeof out - s.avail_out);
    if (rc == Z_BUF_ERROR && s.avail_in == 0) break;
  }
  const bool whole = rc == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  return whole;
}

encoded_reading read_encoded(const std::string& file, std::size_t width) {
  encoded_reading r;
  auto fail = [&](const std::string& what) {
    r.fault = what;
    return r;
  };
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t crlf = file.find("\r\n", at);
    if (crlf == std::string::npos) return fail("the file does not end in CR LF");
    std::string record = file.substr(at, crlf - at);
    // The record ends at the first CR LF, so a CR or LF found in it stands alone, as in
    // "a\nb\r\n".
    if (record.find_first_of("\r\n") != std::string::npos)
      return fail("a CR or LF inside record " + std::to_string(r.records.size() + 1));
    if (record.size() > width)
      return fail("record " + std::to_string(r.records.size() + 1) + " is " +
                  std::to_string(record.size()) + " characters long");
    r.records.push_back(record);
    at = crlf + 2;
  }
  std::size_t i = 0;
  while (i < r.records.size() && !r.records[i].empty() && r.records[i][0] == '%')
    r.header.push_back(r.records[i++]);
  // The loader ends with the word exec.
  for (; i < r.records.size(); ++i) {
    // A narrow width may spread the loader over several records, so they are joined before
    // comparing. Without an exec this runs to the end of the file and the comparison below fails.
    r.loader += (r.loader.empty() ? "" : " ") + r.records[i];
    if (r.loader.size() >= 4 && r.loader.compare(r.loader.size() - 4, 4, "exec") == 0) {
      ++i;
      break;
    }
  }
  r.flate = r.loader == "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec";
  if (!r.flate && r.loader != "currentfile /ASCII85Decode filter cvx exec")
    return fail("no loader line: " + r.loader);
  std::string text;
  for (; i < r.records.size(); ++i) {
    // The LF is white space to the decoder. It also keeps a ~> split between two records from
    // being taken as the end mark.
    text += r.records[i] + "\n";
    if (r.records[i].find("~>") != std::string::npos) {
      if (r.records[i].size() < 2 ||
          r.records[i].compare(r.records[i].size() - 2, 2, "~>") != 0)
        return fail("text after ~> in its record");
      ++i;
      break;
    }
  }
  for (; i < r.records.size(); ++i) r.trailer.push_back(r.records[i]);
  std::string decoded;
  if (!reference_ascii85(text, decoded)) return fail("the ASCII85 data is not valid");
  if (r.flate && !reference_inflate(decoded, r.data))
    return fail("the Flate data is not one whole stream");
  if (!r.flate) r.data = decoded;
  r.ok = true;
  return r;
}
