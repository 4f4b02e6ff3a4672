/*
 * Joins the words of the encodings table in row order, with "or" before the last.
 */
#include "options/encodings.h"

std::string encoding_words() {
  std::string words;
  const std::size_t n = sizeof encodings / sizeof encodings[0];
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) words += i + 1 == n ? " or " : ", ";
    words += encodings[i].word;
  }
  return words;
}
