// The forms of --encode, one row each: the word that names it, and for a
// form that carries a file whole the line that runs its data and the
// filters that line undoes, which the encoder and the decoder both follow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text records always (none); the whole file carried as ASCII85 data,
// Flate-compressed first or not (encode/ makes them); or, the default,
// text records unless they would not draw the same, and then the whole
// file as ascii85 carries it (auto).
enum : int { encode_none = 0, encode_ascii85 = 1, encode_flate = 2, encode_auto = 3 };

// A filter the data of a carried file goes through, named as the loader
// names its decoding.
enum class data_filter { ascii85, flate };

struct encoding_row {
  int form;
  const char* word;    // what --encode takes
  const char* loader;  // the line that runs the data; null: none carried
  data_filter filters[2];
  std::size_t filter_count;  // the loader's filters, the first read first
};

// In the order the refusal of another word lists them.
inline constexpr encoding_row encodings[] = {
    {encode_auto, "auto", nullptr, {}, 0},
    {encode_none, "none", nullptr, {}, 0},
    {encode_ascii85, "ascii85", "currentfile /ASCII85Decode filter cvx exec",
     {data_filter::ascii85}, 1},
    {encode_flate, "flate",
     "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec",
     {data_filter::ascii85, data_filter::flate}, 2},
};

// The decoding filter's name in a loader line.
constexpr const char* filter_name(data_filter f) {
  return f == data_filter::flate ? "/FlateDecode" : "/ASCII85Decode";
}

// The row of a form; the first row for a value that is none.
constexpr const encoding_row& encoding_of(int form) {
  for (const encoding_row& row : encodings)
    if (row.form == form) return row;
  return encodings[0];
}

// The row --encode's word names, or null.
constexpr const encoding_row* encoding_named(std::string_view word) {
  for (const encoding_row& row : encodings)
    if (word == row.word) return &row;
  return nullptr;
}

constexpr bool has_filter(const encoding_row& row, data_filter f) {
  for (std::size_t i = 0; i < row.filter_count; ++i)
    if (row.filters[i] == f) return true;
  return false;
}

// Whether the form carries every file whole (a loader runs its data).
constexpr bool encodes_every_file(int form) {
  return encoding_of(form).loader != nullptr;
}

// The longest word of any loader line: a narrower record cannot carry it.
constexpr std::size_t longest_loader_word() {
  std::size_t longest = 0;
  for (const encoding_row& row : encodings) {
    std::size_t word = 0;
    for (const char* p = row.loader; p && *p; ++p) {
      word = *p == ' ' ? 0 : word + 1;
      if (word > longest) longest = word;
    }
  }
  return longest;
}

// The words of every row as a refusal lists them: "auto, none, ascii85 or
// flate".
std::string encoding_words();
