/*
 * Spots input lines that read data out of the program's own file: "currentfile" followed by a read
 * operator. Input comes byte by byte or in blocks; both ways carry the unfinished line in a
 * read_data_watch, so a line split between calls is still judged from its start, up to
 * read_data_keep characters. Once found is set, further input is ignored.
 */
#include "records/read_data_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view source_word = "currentfile";

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

const char* line_end_from(const char* p, const char* end) {
  while (p < end && !is_line_end(*p)) ++p;
  return p;
}

void keep(read_data_watch& w, const char* p, std::size_t n) {
  const std::size_t room = read_data_keep - w.len;
  const std::size_t take = std::min(n, room);
  std::memcpy(w.line + w.len, p, take);
  w.len += take;
}

void judge(const char* line, std::size_t n, std::uint8_t& found) {
  // Clipped to what a carried line can hold, so the same limit applies wherever the reads split.
  if (line_reads_data(line, std::min(n, read_data_keep))) found = 1;
}

}  // namespace

bool line_reads_data(const char* line, std::size_t n) {
  const std::string_view s(line, n);
  const std::size_t source = s.find(source_word);
  if (source == std::string_view::npos) return false;
  if (s.substr(0, source).find('%') != std::string_view::npos) return false;
  const std::string_view after = s.substr(source + source_word.size());
  const std::size_t by_string = after.find("readstring");
  const std::size_t by_line = after.find("readline");
  // npos is the largest value, so min gives the earlier word, or npos when neither occurs.
  const std::size_t read = std::min(by_string, by_line);
  if (read == std::string_view::npos) return false;
  if (source == 0) return true;
  const std::size_t word = read == by_string ? 10 : 8;
  // In "{currentfile buf readline pop exec" the read is at 5 of after, so the search starts at 13
  // and finds exec at 18.
  return after.find("exec", read + word) != std::string_view::npos;
}

void watch_read_byte(read_data_watch& w, int c, std::uint8_t& found) {
  if (found) return;
  if (c == EOF || is_line_end(static_cast<char>(c))) {
    if (w.len > 0) judge(w.line, w.len, found);
    w.len = 0;
  } else if (w.len < read_data_keep) {
    w.line[w.len++] = static_cast<char>(c);
  }
}

void watch_read_bytes(read_data_watch& w, const char* p, std::size_t n,
                      std::uint8_t& found) {
  if (found || n == 0) return;
  const char* const end = p + n;
  // The line carried from the last read goes on up to its end here.
  const char* first_end = line_end_from(p, end);
  keep(w, p, static_cast<std::size_t>(first_end - p));
  if (first_end == end) {
    // No call marks the end of input here, so the unended line is judged now and stays kept; later
    // text cannot undo a match.
    judge(w.line, w.len, found);
    return;
  }
  judge(w.line, w.len, found);
  w.len = 0;
  if (found) return;
  const char* const rest = first_end + 1;
  // The lines that begin here: only those with the word are judged.
  const char* at = rest;
  while (at < end) {
    const void* hit = memmem(at, static_cast<std::size_t>(end - at),
                             source_word.data(), source_word.size());
    if (!hit) break;
    const char* word = static_cast<const char*>(hit);
    const char* start = word;
    while (start > rest && !is_line_end(start[-1])) --start;
    const char* stop = line_end_from(word, end);
    judge(start, static_cast<std::size_t>(stop - start), found);
    if (found) return;
    at = stop + 1;
  }
  // The last line, unended, goes on in the next read.
  const char* last = end;
  while (last > rest && !is_line_end(last[-1])) --last;
  // Needed even if judged above: the next read may complete a split word.
  keep(w, last, static_cast<std::size_t>(end - last));
}
