#include "encode/file_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "encode/encoding.h"
#include "scan/ps_rules.h"

namespace {

// A longer loader word is none of theirs.
constexpr std::size_t longest_loader = longest_loader_word();
// The data characters taken in one step, and the trailer comment's
// characters kept: bounds on the memory a record takes.
constexpr std::size_t step_chars = 16 * 1024;
constexpr std::size_t comment_kept = 256;

// A record holds no LF (the records end there): PostScript's white space.
bool is_white(char c) { return ps_is_white(static_cast<unsigned char>(c)); }

void skip_white(const char* text, std::size_t n, std::size_t& pos) {
  while (pos < n && is_white(text[pos])) ++pos;
}

// Whether words are the first words of line (each one blank apart), and
// whether they are all of it.
bool begins_line(const std::vector<std::string>& words, std::string_view line,
                 bool& all) {
  std::size_t at = 0;
  for (const std::string& w : words) {
    if (at > line.size() || line.compare(at, w.size(), w) != 0) return false;
    at += w.size();
    if (at < line.size() && line[at] != ' ') return false;
    ++at;
  }
  all = at >= line.size();
  return true;
}

// Whether the words so far begin the loader of a form (a prefix), and
// which form they make whole.
bool begins_loader(const std::vector<std::string>& words, int& whole) {
  bool prefix = false;
  whole = encode_none;
  for (const encoding_row& row : encodings) {
    bool all = false;
    if (!row.loader || !begins_line(words, row.loader, all)) continue;
    prefix = true;
    if (all) whole = row.form;
  }
  return prefix;
}

std::string at_record(const file_decoder& d) {
  return "record " + std::to_string(d.record);
}

bool refuse(file_decoder& d, const std::string& what) {
  d.fault = what;
  return false;
}

bool not_loader(file_decoder& d) {
  return refuse(d, "it is not an encoded file: " + at_record(d) +
                       " is neither a header comment nor the line " +
                       loader_line(encode_ascii85) + " (or its Flate form)");
}

// The loader word just ended: the data begins after the last one.
bool end_loader_word(file_decoder& d) {
  d.words.push_back(std::move(d.word));
  d.word.clear();
  int whole = encode_none;
  if (!begins_loader(d.words, whole)) return not_loader(d);
  if (whole == encode_none) return true;
  d.method = whole;
  d.phase = decode_data;
  if (form_deflated(whole)) {
    d.inflate = inflate_open();
    if (!d.inflate) return refuse(d, "there is not enough memory for its Flate data");
  }
  return true;
}

// The loader's words from pos on; the data may begin in the same record
// after "exec", a word may go on in the next piece.
bool take_loader_words(file_decoder& d, const char* text, std::size_t n,
                      std::size_t& pos) {
  while (pos < n && d.phase == decode_loader) {
    if (is_white(text[pos])) {
      ++pos;
      if (!d.word.empty() && !end_loader_word(d)) return false;
      continue;
    }
    std::size_t end = pos;
    while (end < n && !is_white(text[end])) ++end;
    d.word.append(text + pos, end - pos);
    pos = end;
    if (d.word.size() > longest_loader) return not_loader(d);
  }
  return true;
}

bool take_data(file_decoder& d, const char* text, std::size_t n, std::size_t& pos,
              bool& compressed) {
  const std::size_t chars = std::min(n - pos, step_chars);
  d.bytes.resize(a85_decode_bound(chars));
  std::size_t used = 0, produced = 0;
  const char* what = nullptr;
  const int r = a85_decode(d.a85, text + pos, chars, d.bytes.data(), used, produced, what);
  d.bytes.resize(produced);
  pos += used;
  if (r == a85_bad) return refuse(d, at_record(d) + " holds " + what);
  if (r == a85_ended) {
    d.phase = decode_after_data;
    d.data_ended_now = true;
  }
  compressed = form_deflated(d.method);
  return true;
}

// After the data only comments and white space may come: an interpreter
// would run anything else.
bool after_data(file_decoder& d, const char* text, std::size_t n, std::size_t& pos) {
  if (d.kind != record_kind::comment) {
    skip_white(text, n, pos);
    if (pos == n) return true;
    if (text[pos] != '%')
      return refuse(d, at_record(d) +
                           " holds text after the end of data (~>) and its comments, "
                           "which the interpreter would run");
    d.kind = record_kind::comment;
  }
  // A trailer comment's first characters tell whether it is the check.
  if (d.phase == decode_trailer) {
    const std::size_t room = comment_kept - std::min(comment_kept, d.comment.size());
    const std::size_t keep = std::min(n - pos, room);
    d.comment.append(text + pos, keep);
    d.comment_long = d.comment_long || keep < n - pos;
  }
  pos = n;
  return true;
}

std::string check_words(const check_values& v) {
  char text[80];
  std::snprintf(text, sizeof text, "%llu bytes, crc32 %08lx",
                static_cast<unsigned long long>(v.length), static_cast<unsigned long>(v.crc));
  return text;
}

// Joins a trailer comment to the check it begins or goes on with.
bool take_check_piece(file_decoder& d) {
  std::string piece = d.comment;
  while (!piece.empty() && is_white(piece.back())) piece.pop_back();
  const bool goes_on = d.check == decode_check::going && piece.size() >= 1 &&
                       piece.compare(0, 2, "%%") != 0 && !begins_check(piece);
  if (!goes_on) {
    if (!begins_check(piece)) {
      if (d.check == decode_check::going)
        return refuse(d, "record " + std::to_string(d.check_record) +
                             " begins a check of the data that is cut short or damaged");
      return true;
    }
    d.check = decode_check::going;
    d.check_joined.clear();
    d.check_record = d.record;
  }
  d.check_joined.append(piece, 1, std::string::npos);
  check_values said;
  switch (d.comment_long ? check_match::broken : match_check(d.check_joined, said)) {
    case check_match::part:
      return true;
    case check_match::broken:
      return refuse(d, "record " + std::to_string(d.check_record) +
                           " holds a check of the data that is damaged");
    case check_match::whole:
      break;
  }
  d.check = decode_check::checked;
  if (said.length == d.given.length && said.crc == d.given.crc) return true;
  return refuse(d, "record " + std::to_string(d.check_record) + " checks the data as " +
                       check_words(said) + ", but it gives " + check_words(d.given) +
                       ": the data is damaged or part of it lost");
}

}  // namespace

void decoder_count(file_decoder& d, const unsigned char* b, std::size_t n) {
  d.given.length += n;
  d.given.crc = static_cast<std::uint32_t>(
      crc32_z(d.given.crc, b, n));
}

bool decoder_take(file_decoder& d, const char* text, std::size_t n, std::size_t& pos,
                 bool& compressed) {
  d.bytes.clear();
  compressed = false;
  if (!d.in_record) {
    d.in_record = true;
    ++d.record;
    d.kind = record_kind::unknown;
    d.comment.clear();
    d.comment_long = false;
  }
  if (d.phase == decode_header) {
    // Comments and empty records before the loader are its header.
    if (d.kind == record_kind::unknown) {
      skip_white(text, n, pos);
      if (pos == n) return true;
      d.kind = text[pos] == '%' ? record_kind::comment : record_kind::other;
      if (d.kind == record_kind::other) d.phase = decode_loader;
    }
    if (d.kind == record_kind::comment) {
      pos = n;
      return true;
    }
  }
  if (d.phase == decode_loader) return take_loader_words(d, text, n, pos);
  if (d.phase == decode_data) return take_data(d, text, n, pos, compressed);
  return after_data(d, text, n, pos);
}

bool decoder_end_record(file_decoder& d) {
  if (!d.in_record) {
    std::size_t pos = 0;
    bool compressed = false;
    if (!decoder_take(d, "", 0, pos, compressed)) return false;
  }
  d.in_record = false;
  switch (d.phase) {
    case decode_loader:
      return d.word.empty() || end_loader_word(d);
    case decode_after_data:
      d.phase = decode_trailer;
      return true;
    case decode_trailer:
      if (d.kind == record_kind::comment || d.check == decode_check::going)
        return take_check_piece(d);
      return true;
    default:
      return true;
  }
}

bool decoder_data_complete(file_decoder& d) {
  if (inflate_done(*d.inflate)) return true;
  return refuse(d, at_record(d) +
                       " ends the data before the end of its Flate stream: "
                       "the data is cut short or damaged");
}

bool decoder_finish(file_decoder& d) {
  if (d.in_record && !decoder_end_record(d)) return false;
  switch (d.phase) {
    case decode_trailer:
    case decode_after_data:
      if (d.check == decode_check::going)
        return refuse(d, "record " + std::to_string(d.check_record) +
                             " begins a check of the data that is cut short or damaged");
      return true;
    case decode_data:
      return refuse(d, "the data is cut short: the file ends after record " +
                           std::to_string(d.record) +
                           " before the end of data (~>)");
    default:
      return refuse(d, std::string("it is not an encoded file: no line ") +
                           loader_line(encode_ascii85) +
                           " (or its Flate form) after its header");
  }
}
