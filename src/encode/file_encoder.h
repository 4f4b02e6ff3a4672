// One file's encoding, fed a block of input at a time: the header records,
// the loader, the data (Flate-compressed first for encode_flate) in
// ASCII85 records, the trailer records and the check of the bytes. The records made wait in text
// until the caller writes them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "encode/ascii85_records.h"
#include "encode/check_line.h"
#include "encode/flate_blocks.h"
#include "encode/dsc_trailer.h"

// The records made and not yet taken: in a buffer of the caller's (lend),
// or of the buffer's own when that one is too small (or none was lent).
struct record_text_buffer {
  char* data = nullptr;
  std::size_t size = 0, capacity = 0;
  std::unique_ptr<char[]> own;
  // Makes bytes (room for capacity) the buffer, empty.
  void lend(char* bytes, std::size_t room);
  // Room for n more characters; false without memory.
  bool reserve(std::size_t n);
};

struct file_encoder {
  int method = 0;
  std::size_t width = 79;
  unsigned flate_threads = 1;  // the threads encode_flate compresses on
  a85_records a85;
  flate_blocks_handle deflate;
  tail_window tail;
  check_values check;              // of the bytes encoded so far
  std::int64_t other_records = 0;  // the header's, the loader's, the trailer's
  record_text_buffer text;
};

// The records written so far.
inline std::int64_t encoder_records(const file_encoder& e) {
  return e.other_records + e.a85.records;
}

// Begins the encoding (method encode_ascii85 or encode_flate, width at
// least min_encode_width) with the input's first n bytes, which hold its
// header (whole: they are the whole input): the header records, the
// loader, and those bytes encoded. Returns false without memory.
bool encoder_start(file_encoder& e, int method, std::size_t width,
                  const unsigned char* first, std::size_t n, bool whole);

// Encodes the next n bytes. Returns false without memory.
bool encoder_put(file_encoder& e, const unsigned char* data, std::size_t n);

// Ends the data and writes the trailer records, then the check of the
// bytes encoded (check_line.h). Returns false without memory.
bool encoder_finish(file_encoder& e);
