// The reading of an encoded file (--decode), a record at a time: its
// header comments, the loader line that names the form, the ASCII85 data
// (inflated for the Flate form) given back as the bytes that were
// encoded, and the trailer comments after the data, passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode/ascii85_decoder.h"
#include "encode/inflate_stream.h"

enum : int { decode_header, decode_loader, decode_data, decode_trailer };

struct file_decoder {
  int phase = decode_header;
  int method = 0;                   // the form, once the loader is read
  std::vector<std::string> words;   // of the loader, so far
  a85_decoder a85;
  inflate_handle inflate;
  std::int64_t record = 0;          // records taken
  std::string fault;                // what is wrong, once something is
  std::vector<unsigned char> bytes; // the record's decoded bytes
};

// Takes the next record (its text without the LF that ends it; a CR and
// blanks at its end are white space), handing the bytes it decodes to
// sink(bytes, count). Returns 1; 0 when the record shows the file is not
// an encoded file or its data is damaged (fault names what, with the
// record's number).
template <class Sink>
int decoder_record(file_decoder& d, const char* text, std::size_t n, Sink sink);

// After the last record: 1 when the data ended; else 0 with fault saying
// that the file is not an encoded file, or that its data is cut short.
int decoder_finish(file_decoder& d);

// The untemplated step of decoder_record: the record's data bytes are
// left in d.bytes (for the Flate form still compressed); compressed is
// set when they still need to be inflated.
int decoder_take_record(file_decoder& d, const char* text, std::size_t n,
                        bool& compressed);

// Inflates d.bytes; returns 1, or 0 with fault set.
template <class Sink>
int decoder_inflate(file_decoder& d, Sink sink) {
  std::string what;
  const int r = inflate_put(*d.inflate, d.bytes.data(), d.bytes.size(), sink, what);
  if (r != inflate_bad) return 1;
  d.fault = "record " + std::to_string(d.record) + " holds " + what;
  return 0;
}

// Whether, the data having ended at "~>", the Flate stream ended too.
int decoder_data_complete(file_decoder& d);

template <class Sink>
int decoder_record(file_decoder& d, const char* text, std::size_t n, Sink sink) {
  bool compressed = false;
  if (!decoder_take_record(d, text, n, compressed)) return 0;
  if (compressed) {
    if (!decoder_inflate(d, sink)) return 0;
    if (d.phase == decode_trailer) return decoder_data_complete(d);
  } else if (!d.bytes.empty()) {
    sink(d.bytes.data(), d.bytes.size());
  }
  return 1;
}
