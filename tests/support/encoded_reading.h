// Test helper: an independent reading of an encoded file (--encode), to
// check the encoder against: its records, its parts, and its data decoded
// by a simple ASCII85 decoder of its own and zlib's inflate.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct encoded_reading {
  bool ok = false;
  std::string fault;                 // when not ok: the first thing wrong
  std::vector<std::string> records;  // every record, without its CR LF
  std::vector<std::string> header;   // the records before the loader
  std::string loader;                // the loader's records, joined by blanks
  std::vector<std::string> trailer;  // the records after the one with "~>"
  std::string data;                  // the bytes the data decodes to
  bool flate = false;
};

// Reads file as records of at most width characters, each ended by CR LF
// (and no other CR or LF), then its parts; the data is decoded as ASCII85
// ("z" for four zero bytes), and inflated when the loader names
// /FlateDecode.
encoded_reading read_encoded(const std::string& file, std::size_t width);

// The ASCII85 text (white space passed over, up to "~>") decoded; false
// when it is not valid.
bool reference_ascii85(const std::string& text, std::string& bytes);

// The zlib stream inflated whole; false when it is not one complete stream
// with nothing after it.
bool reference_inflate(const std::string& z, std::string& bytes);
