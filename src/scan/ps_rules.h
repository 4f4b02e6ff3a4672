// The scanner's rules for single bytes, stated once: for each mode, what
// each of the 256 bytes does (the action ps_step takes, and the bits the
// fills test), and the names and comment the scanner watches for. ps_step,
// the fill's quiet runs and the window's bit sets take their byte sets
// from here (docs/design.md, "The rules table").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/ps_modes.h"

// What the scanner does with a byte in a mode: ps_step takes the action
// the table gives (ps_actions), after the rules that hold for every byte
// while a state lasts (an escape, a '~' before, ">>" before, a header kept,
// a comment matched against a watched one; see ps_scanner.h). "Again": the
// mode changes and the byte is taken once more in the new one.
enum ps_action : std::uint8_t {
  psa_quiet,        // stored with the mode's class, the state left alone
  psa_newline,      // an LF in a string, hex or ASCII85 string: the next
                    // byte begins a line, nothing else changes
  psa_line_end,     // code: an LF ends the line (a line to judge follows)
  psa_cr,           // code: a CR, which ends a line while ASCII85 data is
                    // watched for (quiet at rest)
  psa_comment,      // code '%': a comment begins, kept or dropped
  psa_string,       // code '(': a string begins (the '(' is code)
  psa_lt,           // code '<': "<<", "<~" or a hex string
  psa_gt,           // code '>': perhaps ">>"
  psa_name,         // code '/': a literal name begins
  psa_nest,         // string '(': one more to close
  psa_unnest,       // string ')': one less; the last ends the string
  psa_escape,       // string '\': the next byte is escaped
  psa_hex_end,      // hex '>': the hex string ends
  psa_tilde,        // ASCII85 '~': a '>' next ends the ASCII85 text
  psa_data_end,     // data LF: the data line ends
  psa_comment_end,  // comment CR, LF, FF (kept comment: LF, FF): the
                    // comment ends, again in code
  psa_keep_cr,      // kept comment CR: it ends, the CR stored with it
  psa_dict_open,    // after '<', '<': "<<"
  psa_a85_open,     // after '<', '~': ASCII85 text begins
  psa_hex_open,     // after '<', any other byte: a hex string, again in it
  psa_dict_close,   // after '>', '>': ">>"
  psa_not_dict,     // after '>', any other byte: again in code
  psa_name_byte,    // a byte of the name or token being read
  psa_name_end,     // white space or a delimiter ends the name, again in code
  psa_name_slash,   // '/' in a name: "//" right after the first '/', else
                    // as psa_name_end
  psa_count
};

// What a byte does in a mode, as bits; a byte with none of the first three
// is quiet there: stored with the mode's class, the state left alone (while
// the mode's state is its rest state: no escape, no '~' before, no line to
// judge or just begun, no watch for ASCII85 data, no ">>" before; see
// quiet_class in fast_fill.cc). psr_acts is derived from the action.
enum : std::uint8_t {
  psr_binary = 1,     // sets found_binary: the byte is no text here
  psr_acts = 2,       // may change the state: the scanner takes it
  psr_noted = 4,      // a tab in a string: stored as it stands, and noted
  psr_white = 8,      // white space (every mode)
  psr_delimiter = 16  // a delimiter (every mode)
};
inline constexpr std::uint8_t psr_stops_run = psr_binary | psr_acts | psr_noted;
inline constexpr std::uint8_t psr_ends_name = psr_white | psr_delimiter;

namespace ps_rules_detail {

constexpr bool is_white(unsigned c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}
constexpr bool is_delimiter(unsigned c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}' || c == '/' || c == '%';
}
// A control byte that is text: tab, LF, FF, CR, and Control-D (0x04), the
// printers' end of job.
constexpr bool text_control(unsigned c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x04;
}

// The action of byte c in mode: the one statement of the state changes.
constexpr ps_action action(unsigned mode, unsigned c) {
  switch (mode) {
    case psm_code:
      switch (c) {
        case '\n': return psa_line_end;
        case '\r': return psa_cr;
        case '%': return psa_comment;
        case '(': return psa_string;
        case '<': return psa_lt;
        case '>': return psa_gt;
        case '/': return psa_name;
        default: return psa_quiet;
      }
    case psm_string:
      switch (c) {
        case '\n': return psa_newline;
        case '(': return psa_nest;
        case ')': return psa_unnest;
        case '\\': return psa_escape;
        default: return psa_quiet;
      }
    case psm_hex: return c == '>' ? psa_hex_end : c == '\n' ? psa_newline : psa_quiet;
    case psm_a85: return c == '~' ? psa_tilde : c == '\n' ? psa_newline : psa_quiet;
    // In data a CR stays quiet: the data line ends at its LF.
    case psm_data: return c == '~' ? psa_tilde : c == '\n' ? psa_data_end : psa_quiet;
    // A comment ends at a line end or a form feed (white space after it).
    case psm_drop:
      return c == '\r' || c == '\n' || c == '\f' ? psa_comment_end : psa_quiet;
    case psm_keep:
      return c == '\r' ? psa_keep_cr : c == '\n' || c == '\f' ? psa_comment_end : psa_quiet;
    case psm_lt: return c == '<' ? psa_dict_open : c == '~' ? psa_a85_open : psa_hex_open;
    case psm_gt: return c == '>' ? psa_dict_close : psa_not_dict;
    case psm_name:
      if (c == '/') return psa_name_slash;
      return is_white(c) || is_delimiter(c) ? psa_name_end : psa_name_byte;
    default: return psa_quiet;
  }
}

// Whether the action may change the state of a mode at rest: all but the
// quiet ones (a CR in code changes it only while data is watched for).
constexpr bool acts_at_rest(ps_action a) { return a != psa_quiet && a != psa_cr; }

constexpr std::uint8_t rule(unsigned mode, unsigned c) {
  std::uint8_t r = 0;
  if (is_white(c)) r |= psr_white;
  if (is_delimiter(c)) r |= psr_delimiter;
  const bool control = c < 0x20 && !text_control(c);
  // Outside strings and comments every byte but 0x20..0x7E and the text
  // controls is binary; in a string 0x80..0xFF are text; in comments all.
  if (mode == psm_string) {
    if (control || c == 0x7F) r |= psr_binary;
  } else if (mode != psm_drop && mode != psm_keep) {
    if (control || c >= 0x7F) r |= psr_binary;
  }
  if (acts_at_rest(action(mode, c))) r |= psr_acts;
  if (mode == psm_string && c == '\t') r |= psr_noted;
  return r;
}

template <class T, class Of>
constexpr std::array<std::array<T, 256>, ps_mode_count> make_table(Of of) {
  std::array<std::array<T, 256>, ps_mode_count> t{};
  for (unsigned m = 0; m < ps_mode_count; ++m)
    for (unsigned c = 0; c < 256; ++c) t[m][c] = of(m, c);
  return t;
}

}  // namespace ps_rules_detail

// ps_actions[mode][byte]: what ps_step does with the byte.
inline constexpr auto ps_actions = ps_rules_detail::make_table<ps_action>(ps_rules_detail::action);

inline constexpr ps_action ps_action_of(std::uint8_t mode, unsigned char c) {
  return ps_actions[mode][c];
}

// The one byte that has action a in mode, or 256 when none or several do:
// for the vector code, which compares a lane with one byte.
constexpr unsigned ps_byte_of(std::uint8_t mode, ps_action a) {
  unsigned found = 256, n = 0;
  for (unsigned c = 0; c < 256; ++c)
    if (ps_actions[mode][c] == a) found = c, ++n;
  return n == 1 ? found : 256;
}

// ps_rules[mode][byte]: the psr_ bits.
inline constexpr auto ps_rules = ps_rules_detail::make_table<std::uint8_t>(ps_rules_detail::rule);

inline constexpr std::uint8_t ps_rule(std::uint8_t mode, unsigned char c) {
  return ps_rules[mode][c];
}

// PostScript's white space: space, tab, CR, LF, FF and NUL.
inline constexpr bool ps_is_white(unsigned char c) {
  return ps_rule(psm_code, c) & psr_white;
}

// The delimiters that end a name (white space aside).
inline constexpr bool ps_is_delimiter(unsigned char c) {
  return ps_rule(psm_code, c) & psr_delimiter;
}

// Whether c ends a name: white space or a delimiter.
inline constexpr bool ps_ends_name(unsigned char c) {
  return ps_rule(psm_name, c) & psr_ends_name;
}

// The names and the comment the scanner watches for.
inline constexpr std::string_view ps_a85_filter_name = "ASCII85Decode";
inline constexpr std::string_view ps_length_name = "Length";
inline constexpr std::string_view ps_stream_token = "stream";
inline constexpr std::string_view ps_begin_data = "%%BeginData";
// What runs the filter's data at once when it ends the filter's line.
inline constexpr std::string_view ps_exec_words = "filter cvx exec";
// The header kept without keep_comments: its first line's start, the name
// in it that makes it an EPS header, and the comment that ends that.
inline constexpr std::string_view ps_header_start = "%!";
inline constexpr std::string_view ps_eps_name = "EPSF-";
inline constexpr std::string_view ps_end_comments = "%%EndComments";

// A set of bytes as two tables of 16 that a vector byte shuffle looks up
// (AVX2): byte c is in the set when low[c & 15] & high[c >> 4] is not 0.
// Each row of 16 bytes (one high half) that holds any of the set has a bit
// of its own, shared by the rows of the same shape; fits is false when
// more than eight shapes would be needed.
struct ps_nibble_tables {
  std::uint8_t low[16] = {};
  std::uint8_t high[16] = {};
  bool fits = true;
};

template <class Has>
constexpr ps_nibble_tables ps_nibbles_of(Has has) {
  ps_nibble_tables t;
  std::uint16_t shapes[8] = {};
  unsigned n = 0;
  for (unsigned h = 0; h < 16; ++h) {
    std::uint16_t row = 0;
    for (unsigned l = 0; l < 16; ++l)
      if (has(h * 16 + l)) row = static_cast<std::uint16_t>(row | 1u << l);
    if (row == 0) continue;
    unsigned k = 0;
    while (k < n && shapes[k] != row) ++k;
    if (k == n) {
      if (n == 8) {
        t.fits = false;
        return t;
      }
      shapes[n++] = row;
    }
    t.high[h] = static_cast<std::uint8_t>(1u << k);
  }
  for (unsigned k = 0; k < n; ++k)
    for (unsigned l = 0; l < 16; ++l)
      if (shapes[k] >> l & 1) t.low[l] = static_cast<std::uint8_t>(t.low[l] | 1u << k);
  return t;
}

constexpr bool ps_nibbles_have(const ps_nibble_tables& t, unsigned c) {
  return (t.low[c & 15] & t.high[c >> 4]) != 0;
}

// A set of bytes in the shapes a vector tests at once: the bytes below
// 0x20 but some (below_space), every byte from `from` on, and single ones,
// for compares; and the same set as nibble tables, for a byte shuffle.
struct ps_byte_recipe {
  bool below_space = false;
  std::uint8_t below_space_but[32] = {};
  std::size_t below_space_but_count = 0;
  unsigned from = 256;
  std::uint8_t singles[96] = {};
  std::size_t single_count = 0;
  ps_nibble_tables nibbles;
};

// The recipe of the bytes c for which has(c) holds: the bytes below 0x20
// as a range when most of them are in it, the longest run that ends at
// 0xFF as one, the rest one by one.
template <class Has>
constexpr ps_byte_recipe ps_recipe_of(Has has) {
  ps_byte_recipe r;
  std::size_t controls = 0;
  for (unsigned c = 0; c < 0x20; ++c) controls += has(c);
  r.below_space = controls > 16;
  while (r.from > 0x20 && has(r.from - 1)) --r.from;
  for (unsigned c = 0; c < r.from; ++c) {
    if (c < 0x20 && r.below_space) {
      if (!has(c)) r.below_space_but[r.below_space_but_count++] = static_cast<std::uint8_t>(c);
    } else if (has(c)) {
      r.singles[r.single_count++] = static_cast<std::uint8_t>(c);
    }
  }
  r.nibbles = ps_nibbles_of(has);
  return r;
}

// Whether the recipe holds c: what the vector form tests, a byte at a time.
constexpr bool ps_recipe_has(const ps_byte_recipe& r, unsigned c) {
  if (c >= r.from) return true;
  for (std::size_t i = 0; i < r.single_count; ++i)
    if (r.singles[i] == c) return true;
  if (!r.below_space || c >= 0x20) return false;
  for (std::size_t i = 0; i < r.below_space_but_count; ++i)
    if (r.below_space_but[i] == c) return false;
  return true;
}

// Whether both shapes of the recipe hold exactly the bytes of has.
template <class Has>
constexpr bool ps_recipe_agrees(const ps_byte_recipe& r, Has has) {
  if (!r.nibbles.fits) return false;
  for (unsigned c = 0; c < 256; ++c)
    if (ps_recipe_has(r, c) != has(c) || ps_nibbles_have(r.nibbles, c) != has(c))
      return false;
  return true;
}

// The bytes that end a quiet run in mode.
constexpr ps_byte_recipe ps_run_end_recipe(std::uint8_t mode) {
  return ps_recipe_of([mode](unsigned c) { return (ps_rules[mode][c] & psr_stops_run) != 0; });
}
