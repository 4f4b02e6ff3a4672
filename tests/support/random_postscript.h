// Test helper: random PostScript built from every kind of token, as a list
// of pieces that a shrinker can drop one at a time.
#pragma once

#include <random>
#include <string>
#include <vector>

// One piece: a token, a comment with its line end, white space, a bracket,
// or a line of in-line data. unbreakable marks a name or number of 80
// characters or more, which no cut may split; a whole piece is shrunk only
// by dropping it.
struct ps_piece {
  std::string text;
  bool unbreakable = false;
  bool whole = false;
};

// A program of names, //names, numbers, strings (nested, every escape,
// line ends and continuations inside, longer than a record), hex and
// ASCII85 strings (long ones too), procedures, arrays, << >>, comments (DSC
// lines, %----- separators, long ones), packed name lists /a/b/c longer
// than a record, lines of 80 or more hex digits, in-line ASCII85 data after
// `currentfile /ASCII85Decode filter flushfile`, and now and then a name
// or number too long for a record; between them blanks, runs of 80 blanks
// and more, tabs, LF, CR LF and lone CR, or nothing where PostScript needs
// no white space. Every program scans without a syntax error.
std::vector<ps_piece> random_postscript(std::mt19937_64& rng);

std::string text_of(const std::vector<ps_piece>& pieces);
bool holds_unbreakable(const std::vector<ps_piece>& pieces);

// What every program of random_postscript keeps, and a shrunk one must: it
// scans without a syntax error, and unless it holds an unbreakable piece,
// its names and numbers hold at most 40 characters or are hex data, 80
// digits or more between white space. Every such program can be cut into
// records by the rules.
bool keeps_the_promise(const std::vector<ps_piece>& pieces);
