#include "encode/file_decoder.h"

#include <cstring>

#include "encode/encoding.h"
#include "records/ps_rules.h"

namespace {

const char* const ascii85_words[] = {"currentfile", "/ASCII85Decode", "filter",
                                     "cvx", "exec"};
const char* const flate_words[] = {"currentfile", "/ASCII85Decode", "filter",
                                   "/FlateDecode", "filter", "cvx", "exec"};

// A record holds no LF (the records end there): PostScript's white space.
bool is_white(char c) { return ps_is_white(static_cast<unsigned char>(c)); }

// Whether the words so far begin the loader of a form (a prefix), and
// which form they make whole.
bool begins_loader(const std::vector<std::string>& words, int& whole) {
  bool prefix = false;
  whole = encode_none;
  const struct {
    const char* const* list;
    std::size_t size;
    int method;
  } forms[] = {{ascii85_words, 5, encode_ascii85}, {flate_words, 7, encode_flate}};
  for (const auto& f : forms) {
    if (words.size() > f.size) continue;
    bool same = true;
    for (std::size_t i = 0; i < words.size() && same; ++i)
      same = words[i] == f.list[i];
    if (!same) continue;
    prefix = true;
    if (words.size() == f.size) whole = f.method;
  }
  return prefix;
}

std::string at_record(const file_decoder& d) {
  return "record " + std::to_string(d.record);
}

int refuse(file_decoder& d, const std::string& what) {
  d.fault = what;
  return 0;
}

// The loader's words in the record from pos on; the data may begin in the
// same record after "exec". Returns 1; 0 when the record is not the loader.
int take_loader_words(file_decoder& d, const char* text, std::size_t n,
                      std::size_t& pos) {
  while (pos < n) {
    while (pos < n && is_white(text[pos])) ++pos;
    if (pos == n) break;
    std::size_t end = pos;
    while (end < n && !is_white(text[end])) ++end;
    d.words.emplace_back(text + pos, end - pos);
    pos = end;
    int whole = encode_none;
    if (!begins_loader(d.words, whole))
      return refuse(d, "it is not an encoded file: " + at_record(d) +
                           " is neither a header comment nor the line " +
                           loader_line(encode_ascii85) + " (or its Flate form)");
    if (whole != encode_none) {
      d.method = whole;
      d.phase = decode_data;
      if (whole == encode_flate) {
        d.inflate = inflate_open();
        if (!d.inflate) return refuse(d, "there is not enough memory for its Flate data");
      }
      return 1;
    }
  }
  return 1;
}

}  // namespace

int decoder_take_record(file_decoder& d, const char* text, std::size_t n,
                        bool& compressed) {
  ++d.record;
  d.bytes.clear();
  compressed = false;
  std::size_t pos = 0;
  if (d.phase == decode_header) {
    std::size_t first = 0;
    while (first < n && is_white(text[first])) ++first;
    // Comments and empty records before the loader are its header.
    if (first == n || text[first] == '%') return 1;
    d.phase = decode_loader;
  }
  if (d.phase == decode_loader) {
    if (!take_loader_words(d, text, n, pos)) return 0;
    if (d.phase == decode_loader) return 1;
  }
  if (d.phase != decode_data) return 1;
  d.bytes.resize(a85_decode_bound(n - pos));
  std::size_t used = 0, produced = 0;
  const char* what = nullptr;
  const int r = a85_decode(d.a85, text + pos, n - pos, d.bytes.data(), used,
                           produced, what);
  d.bytes.resize(produced);
  if (r == a85_bad) return refuse(d, at_record(d) + " holds " + what);
  if (r == a85_ended) d.phase = decode_trailer;
  compressed = d.method == encode_flate;
  return 1;
}

int decoder_data_complete(file_decoder& d) {
  if (inflate_done(*d.inflate)) return 1;
  return refuse(d, at_record(d) +
                       " ends the data before the end of its Flate stream: "
                       "the data is cut short or damaged");
}

int decoder_finish(file_decoder& d) {
  switch (d.phase) {
    case decode_trailer:
      return 1;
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
