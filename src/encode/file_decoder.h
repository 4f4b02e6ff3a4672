// The reading of an encoded file (--decode), streamed a piece of a record
// at a time: its header comments, the loader line that names the form,
// the ASCII85 data (inflated for the Flate form) given back as the bytes
// that were encoded, and after the data nothing but comments and white
// space, among them the check of the bytes' length and CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode/ascii85_decoder.h"
#include "encode/check_line.h"
#include "encode/encoding.h"
#include "encode/inflate_stream.h"

enum : int {
  decode_header,
  decode_loader,
  decode_data,
  decode_after_data,  // the rest of the record that ends the data
  decode_trailer
};

// What the record being read is, as far as its first characters tell.
enum class record_kind { unknown, comment, other };

// Whether the bytes given back were checked against the file's check line.
enum class decode_check { none_found, going, checked };

struct file_decoder {
  int phase = decode_header;
  int method = 0;                   // the form, once the loader is read
  std::vector<std::string> words;   // of the loader, so far
  std::string word;                 // a loader word that goes on
  a85_decoder a85;
  inflate_handle inflate;
  std::int64_t record = 0;          // records begun
  bool in_record = false;           // a piece of the record was taken
  record_kind kind = record_kind::unknown;
  std::string comment;              // a trailer comment's first characters
  bool comment_long = false;        // ... and more than those
  bool data_ended_now = false;      // the last step read "~>"
  decode_check check = decode_check::none_found;
  std::string check_joined;         // the check's pieces so far
  std::int64_t check_record = 0;    // the record its first piece is in
  check_values given;               // of the bytes given back so far
  std::string fault;                // what is wrong, once something is
  std::vector<unsigned char> bytes; // the step's decoded bytes
};

// Takes the next n characters of the record being read (a record is the
// text between two LFs; a CR and blanks at its end are white space),
// handing the bytes it decodes to sink(bytes, count). Returns false when
// the text shows the file is not an encoded file or its data is damaged
// (fault names what, with the record's number). Memory stays flat
// whatever the length of a record.
template <class Sink>
bool decoder_piece(file_decoder& d, const char* text, std::size_t n, Sink sink);

// Ends the record being read (an LF, or the end of the file, came).
// Returns false with fault set when the file is refused.
bool decoder_end_record(file_decoder& d);

// A whole record: decoder_piece, then decoder_end_record.
template <class Sink>
bool decoder_record(file_decoder& d, const char* text, std::size_t n, Sink sink) {
  return decoder_piece(d, text, n, sink) && decoder_end_record(d);
}

// After the last record (an unended one is ended): true when the data ended
// and its check, if the file carries one, agrees; d.check then tells
// whether there was one. Else false with fault saying that the file is not an
// encoded file, that its data is cut short, or that the check is damaged.
bool decoder_finish(file_decoder& d);

// The untemplated step of decoder_piece: takes characters from pos on (at
// most a bounded run of data); the data bytes made are left in d.bytes
// (for the Flate form still compressed, compressed then set).
bool decoder_take(file_decoder& d, const char* text, std::size_t n, std::size_t& pos,
                 bool& compressed);

// Counts bytes given back into d.given.
void decoder_count(file_decoder& d, const unsigned char* b, std::size_t n);

// Whether, the data having ended at "~>", the Flate stream ended too.
bool decoder_data_complete(file_decoder& d);

// Inflates d.bytes; returns false with fault set when they are damaged.
template <class Sink>
bool decoder_inflate(file_decoder& d, Sink sink) {
  std::string what;
  const int r = inflate_put(*d.inflate, d.bytes.data(), d.bytes.size(), sink, what);
  if (r != inflate_bad) return true;
  d.fault = "record " + std::to_string(d.record) + " holds " + what;
  return false;
}

template <class Sink>
bool decoder_piece(file_decoder& d, const char* text, std::size_t n, Sink sink) {
  auto counted = [&](const unsigned char* b, std::size_t m) {
    decoder_count(d, b, m);
    sink(b, m);
  };
  std::size_t pos = 0;
  do {
    bool compressed = false;
    if (!decoder_take(d, text, n, pos, compressed)) return false;
    if (compressed) {
      if (!d.bytes.empty() && !decoder_inflate(d, counted)) return false;
    } else if (!d.bytes.empty()) {
      counted(d.bytes.data(), d.bytes.size());
    }
    if (d.data_ended_now) {
      d.data_ended_now = false;
      if (form_deflated(d.method) && !decoder_data_complete(d)) return false;
    }
  } while (pos < n);
  return true;
}
