/*
 * Splits PostScript bytes into tokens by value, then compares or prints the token lists.
 * scan_postscript puts a view of the input into a scanner, whose run loop skips white space,
 * collects comments and gives other bytes to token. The token readers share one cursor, move it
 * past what they read and append the result through push. A syntax error is recorded by fail, and
 * its false travels back up to run, which stops and leaves the tokens read so far in place.
 * same_tokens walks two such lists side by side and words the first difference with show_token.
 */
#include "support/ps_tokens.h"

#include <cstdint>
#include <cstdio>

namespace {

bool is_white(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}' || c == '/' || c == '%';
}
bool is_regular(char c) { return !is_white(c) && !is_delimiter(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Integers, reals with a point or an exponent, and radix numbers base#digits.
bool is_number(std::string_view t) {
  std::size_t i = 0;
  const std::size_t hash = t.find('#');
  if (hash != std::string_view::npos) {
    if (hash == 0 || hash + 1 == t.size()) return false;
    int base = 0;
    for (; i < hash; ++i) {
      if (!is_digit(t[i])) return false;
      base = base * 10 + (t[i] - '0');
      if (base > 36) return false;
    }
    if (base < 2) return false;
    for (i = hash + 1; i < t.size(); ++i) {
      const char c = t[i];
      // Letters of either case stand for 10 to 35, and 99 is above the largest base, so other
      // characters fail the next test. 16#fF is a number, while 8#9 fails because 9 is not below
      // 8.
      int v = is_digit(c) ? c - '0'
              : (c >= 'a' && c <= 'z') ? c - 'a' + 10
              : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : 99;
      if (v >= base) return false;
    }
    return true;
  }
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  // digits counts both sides of the point, so 5. and .5 are numbers, but a lone sign or point is a
  // name.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == t.size();
}

struct scanner {
  std::string_view in;
  std::size_t at = 0;
  token_scan out;

  bool more() const { return at < in.size(); }
  // Returns NUL past the end, but NUL is also a legal input byte, so a caller that must tell the
  // two apart asks has or more.
  char peek(std::size_t ahead = 0) const {
    return at + ahead < in.size() ? in[at + ahead] : '\0';
  }
  bool has(std::size_t ahead) const { return at + ahead < in.size(); }
  // Returns false so that a reader can leave with return fail(...). The position is the cursor's:
  // for a bad hex digit it is one past the byte, while a stray ) is reported at its own offset.
  bool fail(const char* what) {
    char where[32];
    std::snprintf(where, sizeof where, " at byte %zu", at);
    out.error = std::string(what) + where;
    return false;
  }
  // Call it with the cursor already past the token, because space_after looks at in[at], while
  // space_before looks at the byte before start. In {a} the name a gets false for both.
  void push(ps_kind kind, std::size_t start, std::string text = "") {
    ps_token t;
    t.kind = kind;
    t.text = std::move(text);
    t.space_before = start == 0 || is_white(in[start - 1]);
    t.space_after = at >= in.size() || is_white(in[at]);
    out.tokens.push_back(std::move(t));
  }
  // A line end at the cursor: CR LF, CR or LF; returns its length or 0.
  std::size_t line_end() const {
    if (peek() == '\r') return has(1) && peek(1) == '\n' ? 2 : 1;
    return more() && peek() == '\n' ? 1 : 0;
  }

  bool string_literal() {
    const std::size_t start = at++;
    std::string value;
    int depth = 1;
    for (;;) {
      if (!more()) return fail("unclosed string");
      const char c = in[at];
      if (std::size_t n = line_end()) {
        value += '\n';
        at += n;
        continue;
      }
      ++at;
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // The closing parenthesis at depth 0 leaves the loop before it is added. Inner pairs fall
        // through to value += c: (a(b)c) has the value a(b)c.
        if (--depth == 0) break;
      } else if (c == '\\') {
        if (!more()) return fail("unclosed string");
        if (std::size_t n = line_end()) {  // a continuation: nothing
          at += n;
          continue;
        }
        const char e = in[at++];
        switch (e) {
          case 'n': value += '\n'; break;
          case 'r': value += '\r'; break;
          case 't': value += '\t'; break;
          case 'b': value += '\b'; break;
          case 'f': value += '\f'; break;
          default:
            if (e >= '0' && e <= '7') {
              unsigned v = static_cast<unsigned>(e - '0');
              // At most two more octal digits belong to the escape: \1234 gives the byte 83 and
              // then the character 4, and \777 is 511, stored as 255.
              for (int k = 0; k < 2 && more() && in[at] >= '0' && in[at] <= '7'; ++k)
                v = v * 8 + static_cast<unsigned>(in[at++] - '0');
              value += static_cast<char>(v & 0xff);  // high-order overflow ignored
            } else {
              value += e;  // \\ \( \) and unknown escapes: the character itself
            }
        }
        continue;
      }
      value += c;
    }
    push(ps_kind::string, start, std::move(value));
    return true;
  }

  bool hex_string() {
    const std::size_t start = at++;
    std::string value;
    int high = -1;
    for (;;) {
      if (!more()) return fail("unclosed hex string");
      const char c = in[at++];
      if (c == '>') break;
      if (is_white(c)) continue;
      const int v = hex_value(c);
      if (v < 0) return fail("bad character in a hex string");
      if (high < 0) {
        high = v;
      } else {
        value += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    // A missing last digit counts as 0, so <abc> gives the bytes ab and c0.
    if (high >= 0) value += static_cast<char>(high * 16);
    push(ps_kind::hex_string, start, std::move(value));
    return true;
  }

  // ASCII85 text from the cursor up to and past its ~>, decoded into value.
  bool a85_text(std::string& value) {
    // Needs 64 bits: five u characters make 4437053124, which is past 4294967295 and would wrap in
    // 32 bits before the range check could see it.
    std::uint64_t group = 0;
    int n = 0;
    for (;;) {
      if (!more()) return fail("unclosed ASCII85 text");
      const char c = in[at++];
      if (is_white(c)) continue;
      if (c == '~') {
        if (!more() || in[at] != '>') return fail("~ without > in ASCII85 text");
        ++at;
        break;
      }
      if (c == 'z') {
        if (n != 0) return fail("z inside an ASCII85 group");
        value.append(4, '\0');
        continue;
      }
      if (c < '!' || c > 'u') return fail("bad character in ASCII85 text");
      group = group * 85 + static_cast<std::uint64_t>(c - '!');
      if (++n == 5) {
        if (group > 0xffffffffu) return fail("ASCII85 group past 2^32");
        for (int k = 3; k >= 0; --k) value += static_cast<char>((group >> (8 * k)) & 0xff);
        group = 0;
        n = 0;
      }
    }
    if (n == 1) return fail("one character in the last ASCII85 group");
    if (n > 0) {
      // n characters carry n - 1 bytes. The digits 24 and 63 are padded to 1292118999, whose top
      // byte is 77, the one byte kept.
      for (int k = n; k < 5; ++k) group = group * 85 + 84;  // padded with u
      if (group > 0xffffffffu) return fail("ASCII85 group past 2^32");
      for (int k = 0; k < n - 1; ++k) value += static_cast<char>((group >> (8 * (3 - k))) & 0xff);
    }
    return true;
  }

  bool a85_string() {
    const std::size_t start = at;
    // Skips <~ before decoding, since < is itself an ASCII85 digit and ~ would be taken for the
    // end mark.
    at += 2;
    std::string value;
    if (!a85_text(value)) return false;
    push(ps_kind::a85_string, start, std::move(value));
    return true;
  }

  // After `currentfile /ASCII85Decode filter flushfile`: flushfile reads
  // the data past the one white-space character the scanner took with it.
  bool reads_data() const {
    // Comments are kept out of tokens, so one between these four words does not hide the sequence.
    // The kinds are compared too: a string (filter) does not match.
    const std::vector<ps_token>& t = out.tokens;
    const std::size_t n = t.size();
    return n >= 4 && t[n - 1].kind == ps_kind::name && t[n - 1].text == "flushfile" &&
           t[n - 2].kind == ps_kind::name && t[n - 2].text == "filter" &&
           t[n - 3].kind == ps_kind::literal_name && t[n - 3].text == "ASCII85Decode" &&
           t[n - 4].kind == ps_kind::name && t[n - 4].text == "currentfile";
  }

  bool data() {
    // Takes one line end or one white-space character at most; further white space is left to
    // a85_text, which skips it. A % from here on is a digit of the data and opens no comment.
    if (std::size_t n = line_end()) at += n;
    else if (more() && is_white(in[at])) ++at;
    const std::size_t start = at;
    std::string value;
    if (!a85_text(value)) return false;
    push(ps_kind::data, start, std::move(value));
    out.tokens.back().space_before = true;
    return true;
  }

  std::string regular_run() {
    const std::size_t start = at;
    while (more() && is_regular(in[at])) ++at;
    return std::string(in.substr(start, at - start));
  }

  // run calls this on a byte that is neither white space nor %, so the default case starts on a
  // regular character and regular_run takes one byte or more. That keeps the loop in run moving.
  bool token() {
    const std::size_t start = at;
    const char c = in[at];
    switch (c) {
      case '(': return string_literal();
      case ')': return fail("unmatched )");
      case '<':
        if (peek(1) == '<') {
          at += 2;
          push(ps_kind::dict_open, start);
          return true;
        }
        if (peek(1) == '~' && has(1)) return a85_string();
        return hex_string();
      case '>':
        if (peek(1) == '>' && has(1)) {
          at += 2;
          push(ps_kind::dict_close, start);
          return true;
        }
        return fail("> alone");
      case '[': ++at; push(ps_kind::array_open, start); return true;
      case ']': ++at; push(ps_kind::array_close, start); return true;
      case '{': ++at; push(ps_kind::proc_open, start); return true;
      case '}': ++at; push(ps_kind::proc_close, start); return true;
      case '/': {
        ++at;
        ps_kind kind = ps_kind::literal_name;
        if (more() && in[at] == '/') {
          ++at;
          kind = ps_kind::immediate_name;
        }
        std::string text = regular_run();
        push(kind, start, std::move(text));
        return true;
      }
      default: {
        std::string text = regular_run();
        const ps_kind kind = is_number(text) ? ps_kind::number : ps_kind::name;
        push(kind, start, std::move(text));
        if (reads_data()) return data();
        return true;
      }
    }
  }

  void run() {
    while (more()) {
      const char c = in[at];
      if (is_white(c)) {
        ++at;
      } else if (c == '%') {
        const std::size_t start = ++at;
        while (more() && in[at] != '\r' && in[at] != '\n' && in[at] != '\f') ++at;
        out.comments.emplace_back(in.substr(start, at - start));
        // start is one past the %, so start - 2 is the byte before it. The test for 1 comes first
        // and keeps the index from going below 0.
        out.comment_begins_line.push_back(start == 1 || in[start - 2] == '\n');
      } else if (!token()) {
        return;
      }
    }
  }
};

bool hex_digits_only(const ps_token& t) {
  if (t.kind != ps_kind::name && t.kind != ps_kind::number) return false;
  for (char c : t.text)
    if (hex_value(c) < 0) return false;
  return !t.text.empty();
}

}  // namespace

token_scan scan_postscript(std::string_view bytes) {
  scanner s;
  s.in = bytes;
  s.run();
  return std::move(s.out);
}

bool same_tokens(const std::vector<ps_token>& want, const std::vector<ps_token>& got,
                 std::string& why) {
  std::size_t g = 0;
  for (std::size_t w = 0; w < want.size(); ++w) {
    const ps_token& t = want[w];
    auto differ = [&](const std::string& found) {
      why = "token " + std::to_string(w) + ": want " + show_token(t) + ", got " + found;
      return false;
    };
    if (g == got.size()) return differ("the end of the tokens");
    if (t.text.size() >= 80 && t.space_before && t.space_after && hex_digits_only(t)) {
      std::string run;
      const std::size_t first = g;
      // Joins tokens until the wanted length is reached: 128 digits may come back as 80 and 48. If
      // the last piece overshoots, as with 80 and 50, the texts differ and the match fails.
      while (g < got.size() && run.size() < t.text.size() && hex_digits_only(got[g]))
        run += got[g++].text;
      if (run != t.text) {
        ps_token joined = got[first];
        joined.text = run;
        return differ(show_token(joined) + " (hex data joined from " +
                      std::to_string(g - first) + " tokens)");
      }
      continue;
    }
    // The space flags are left out of the comparison, so a change of white space between tokens is
    // no difference.
    if (got[g].kind != t.kind || got[g].text != t.text) return differ(show_token(got[g]));
    ++g;
  }
  if (g < got.size()) {
    why = "more tokens than wanted, from " + show_token(got[g]);
    return false;
  }
  return true;
}

std::string show_token(const ps_token& t) {
  switch (t.kind) {
    case ps_kind::name: return "name:" + c_escaped(t.text);
    case ps_kind::number: return "num:" + c_escaped(t.text);
    case ps_kind::literal_name: return "lit:" + c_escaped(t.text);
    case ps_kind::immediate_name: return "imm:" + c_escaped(t.text);
    case ps_kind::string: return "str:\"" + c_escaped(t.text) + "\"";
    case ps_kind::hex_string: return "hex:\"" + c_escaped(t.text) + "\"";
    case ps_kind::a85_string: return "a85:\"" + c_escaped(t.text) + "\"";
    case ps_kind::data: return "data:\"" + c_escaped(t.text) + "\"";
    case ps_kind::proc_open: return "{";
    case ps_kind::proc_close: return "}";
    case ps_kind::array_open: return "[";
    case ps_kind::array_close: return "]";
    case ps_kind::dict_open: return "<<";
    case ps_kind::dict_close: return ">>";
  }
  return "?";
}

std::string show_tokens(const token_scan& scan) {
  std::string s;
  for (const ps_token& t : scan.tokens) {
    if (!s.empty()) s += ' ';
    s += show_token(t);
  }
  if (!scan.error.empty()) s += s.empty() ? "error" : " error";
  return s;
}

std::string c_escaped(std::string_view bytes) {
  std::string s;
  for (char ch : bytes) {
    // Without the cast, a byte such as 0xe9 could be negative where char is signed, and snprintf
    // would print it as a long octal number.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': s += "\\\\"; break;
      case '"': s += "\\\""; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          s += ch;
        } else {
          char oct[8];
          // Three digits in every case end the escape, so a digit that follows stays apart: byte 1
          // before a 2 gives \0012.
          std::snprintf(oct, sizeof oct, "\\%03o", c);
          s += oct;
        }
    }
  }
  return s;
}
