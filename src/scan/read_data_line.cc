#include "scan/read_data_line.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/byte_vectors.h"
#include "common/fast_form.h"

namespace {

constexpr std::string_view source_word = "currentfile";

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

const char* line_end_from(const char* p, const char* end) {
  while (p < end && !is_line_end(*p)) ++p;
  return p;
}

void keep(read_data_watch& w, const char* p, std::size_t n) {
  assert(w.len <= read_data_keep);
  const std::size_t room = read_data_keep - w.len;
  const std::size_t take = std::min(n, room);
  std::memcpy(w.line + w.len, p, take);
  w.len += take;
}

constexpr std::size_t word_last = source_word.size() - 1;

// Of the places whose bit is set in mask (from p on), the first that begins
// the word, or null.
const char* word_among(const char* p, std::uint32_t mask) {
  while (mask) {
    const char* at = p + __builtin_ctz(mask);
    if (std::memcmp(at + 1, source_word.data() + 1, word_last - 1) == 0) return at;
    mask &= mask - 1;
  }
  return nullptr;
}

// The vector searches try many places at a time for the word's first and
// last letters before the rest is compared: the word is rare, and this
// search is most of the watch's time. Each stops where fewer than its width
// of places is left, at p.
#if defined(RUVEK_SSE2_FORM)
const char* find_word_sse2(const char*& p, const char* end) {
  const __m128i first_letter = _mm_set1_epi8(source_word.front());
  const __m128i last_letter = _mm_set1_epi8(source_word.back());
  for (; end - p >= static_cast<std::ptrdiff_t>(16 + word_last); p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + word_last));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(a, first_letter), _mm_cmpeq_epi8(b, last_letter))));
    if (const char* at = word_among(p, mask)) return at;
  }
  return nullptr;
}
#endif

#if defined(RUVEK_AVX2_FORM)
__attribute__((target("avx2"))) const char* find_word_avx2(const char*& p,
                                                           const char* end) {
  const __m256i first_letter = _mm256_set1_epi8(source_word.front());
  const __m256i last_letter = _mm256_set1_epi8(source_word.back());
  for (; end - p >= static_cast<std::ptrdiff_t>(32 + word_last); p += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + word_last));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_cmpeq_epi8(a, first_letter), _mm256_cmpeq_epi8(b, last_letter))));
    if (const char* at = word_among(p, mask)) return at;
  }
  return nullptr;
}
#endif

// The first "currentfile" in [p, end), or null.
const char* find_source_word(const char* p, const char* end) {
  const fast_form form = fast_form_now();
#if defined(RUVEK_AVX2_FORM)
  if (form == fast_form::avx2)
    if (const char* at = find_word_avx2(p, end)) return at;
#endif
#if defined(RUVEK_SSE2_FORM)
  if (form != fast_form::bytes)
    if (const char* at = find_word_sse2(p, end)) return at;
#endif
  (void)form;
  const void* hit = memmem(p, static_cast<std::size_t>(end - p), source_word.data(),
                           source_word.size());
  return static_cast<const char*>(hit);
}

void judge(const char* line, std::size_t n, std::uint8_t& found) {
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
  const std::size_t read = std::min(by_string, by_line);
  if (read == std::string_view::npos) return false;
  if (source == 0) return true;
  const std::size_t word = read == by_string ? 10 : 8;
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
    const char* word = find_source_word(at, end);
    if (!word) break;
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
  keep(w, last, static_cast<std::size_t>(end - last));
}
