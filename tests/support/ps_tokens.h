// Test oracle: a PostScript scanner that reads bytes into the token stream
// the language's own scanner sees, string and data tokens by their value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ps_kind {
  name,            // an executable name: moveto
  number,          // 12, -3.5, 1e3, 16#ff (kept as text)
  literal_name,    // /x, text without the slash
  immediate_name,  // //x, text without the slashes
  string,          // (...), text is the value
  hex_string,      // <...>, text is the value
  a85_string,      // <~...~>, text is the value
  data,            // ASCII85 data read from the file itself (see below)
  proc_open, proc_close, array_open, array_close, dict_open, dict_close
};

struct ps_token {
  ps_kind kind = ps_kind::name;
  std::string text;
  // White space (or the start or end of the input) right before / after.
  bool space_before = false, space_after = false;
};

struct token_scan {
  std::vector<ps_token> tokens;
  std::vector<std::string> comments;  // each without its % and its line end
  std::vector<bool> comment_begins_line;  // its % first in the input or after an LF
  std::string error;                  // empty: the input scans cleanly
};

// Scans bytes as the PostScript scanner does. White space is NUL, tab, LF,
// FF, CR and blank; CR, LF and CR LF are each one line end, and each one
// newline inside a string. A comment runs from % outside a string to the
// line end or a form feed. The one reader of in-line data it knows is the sequence
// `currentfile /ASCII85Decode filter flushfile`: flushfile reads the bytes
// after its one white-space character (CR LF counting as one) through an
// ASCII85 decoder up to `~>`; they become one data token holding the
// decoded bytes. Brackets are not matched; a syntax error (an unclosed
// string, a stray `)` or `>`, a bad hex or ASCII85 character) ends the scan
// with error set.
token_scan scan_postscript(std::string_view bytes);

// Whether got's tokens read as want's do. A name or number of 80 or more
// hex digits with white space on both sides in want is image data that
// readhexstring reads with white space ignored: got may hold it as several
// such tokens in a row. Everything else must match kind and text. On a
// mismatch, why tells the first difference.
bool same_tokens(const std::vector<ps_token>& want, const std::vector<ps_token>& got,
                 std::string& why);

// The tokens in a compact form for messages and tables: `name:moveto`,
// `num:1`, `lit:x`, `imm:x`, `str:"..."`, `hex:"..."`, `a85:"..."`,
// `data:"..."`, `{` `}` `[` `]` `<<` `>>`, separated by blanks, values
// C-escaped; then `error` when the scan stopped at one.
std::string show_tokens(const token_scan& scan);
std::string show_token(const ps_token& token);

// bytes as a C string literal's content: printable ASCII as itself, \\ \"
// \n \r \t, everything else as \ooo.
std::string c_escaped(std::string_view bytes);
