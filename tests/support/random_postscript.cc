/*
 * Builds random PostScript programs as lists of pieces and checks that a program, whole or shrunk,
 * keeps its rules. random_postscript makes one generator on the caller's random engine and lets
 * items append tokens, comments, nested brackets and data blocks to out. separate puts in white
 * space as pieces of its own, and prev_regular tells whether the next item would run into the one
 * before it. keeps_the_promise joins the pieces and reads them back with scan_postscript, so that
 * scanner decides what counts as correct.
 */
#include "support/random_postscript.h"

#include <cstdint>
#include <string_view>

#include "support/ps_tokens.h"

namespace {

bool is_regular(char c) {
  // The length is given because the literal begins with NUL and would otherwise be read as empty.
  return std::string_view("\0\t\n\f\r ()<>[]{}/%", 16).find(c) == std::string_view::npos;
}

struct generator {
  std::mt19937_64& rng;
  std::vector<ps_piece> out;
  bool long_program = false;  // one without unbreakable tokens, to be converted

  // n must be above 0, as it is the divisor; the result runs from 0 to n - 1. between includes
  // both its ends, and chance(3) is true for the draws 0, 1 and 2.
  int below(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <std::size_t n>
  std::string one_of(const std::string_view (&choices)[n]) {
    return std::string(choices[below(static_cast<int>(n))]);
  }

  std::string line_end() {
    static const std::string_view ends[] = {"\n", "\n", "\r\n", "\r\n", "\r"};
    return one_of(ends);
  }

  std::string word(int low, int high, std::string_view letters = "abcdefghijklmnopqrstuvwxyz") {
    std::string w;
    for (int n = between(low, high); n > 0; --n)
      w += letters[static_cast<std::size_t>(below(static_cast<int>(letters.size())))];
    return w;
  }

  // A name's characters: mostly letters, now and then any other regular
  // character (a backslash and a tilde among them).
  std::string name_text(int low, int high) {
    static const std::string_view others = ".-_$@!'\"*+,:;=?\\^|~#&`";
    // The first character is a lower-case letter, so the scanner cannot take the name for a
    // number.
    std::string n = word(1, 1);
    for (int k = between(low, high) - 1; k > 0; --k)
      n += chance(12) ? others[static_cast<std::size_t>(below(static_cast<int>(others.size())))]
                      : word(1, 1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")[0];
    return n;
  }

  std::string number() {
    const std::string d = word(1, 4, "0123456789");
    switch (below(7)) {
      case 0: return d;
      case 1: return "-" + d;
      case 2: return d + "." + word(1, 3, "0123456789");
      case 3: return "-." + d;
      case 4: return d + "e" + (chance(50) ? "-" : "") + word(1, 2, "0123456789");
      case 5: return "16#" + word(1, 4, "0123456789abcdefABCDEF");
      default: return "+" + d;
    }
  }

  // Bare parentheses come only as the balanced pairs of case 6, and a backslash comes only with
  // what it escapes, so the ) that items adds after this text is the one that closes the string.
  // Nesting ends at depth 3, which bounds the recursion.
  std::string string_content(int depth, int parts) {
    static const std::string_view escapes[] = {
        "\\n", "\\r", "\\t", "\\b", "\\f", "\\\\", "\\(", "\\)", "\\\\\\\\",
        "\\a", "\\%", "\\x", "\\8", "\\ ", "\\\t", "\\\n", "\\\r\n", "\\\r"};
    static const std::string_view unescaped[] = {
        " ", "  ", "%", "%%", "<~", "~>", "<<", "{", "/", "[", "\t", "\n", "\r\n", "\r", ">", "]", "\xe9", "\xa0"};
    std::string s;
    for (; parts > 0; --parts) {
      switch (below(10)) {
        case 0: case 1: s += word(1, 8); break;
        case 2: s += one_of(unescaped); break;
        case 3: case 4: s += one_of(escapes); break;
        case 5:
          s += "\\" + word(1, 3, "01234567");
          if (chance(30)) s += word(1, 1, "0123456789");
          break;
        case 6:
          if (depth < 3) s += "(" + string_content(depth + 1, below(5)) + ")";
          break;
        case 7: s += word(80, 120); break;  // no blank for a record and more
        case 8:
          for (int k = 0; k < 18; ++k) s += "word ";
          break;
        default: s += " "; break;
      }
    }
    return s;
  }

  std::string hex_text(int low, int high) {
    static const std::string_view white[] = {" ", "\t", "\n", "\r\n", "\r"};
    std::string s;
    for (int n = between(low, high); n > 0; --n) {
      s += word(1, 1, "0123456789abcdefABCDEF");
      if (chance(8)) s += one_of(white);
    }
    return s;
  }

  // ASCII85 of random bytes, z for a group of zeros.
  std::string a85_text(int low, int high) {
    std::string bytes;
    for (int n = between(low, high); n > 0;) {
      if (chance(10) && n >= 4) {
        bytes.append(4, '\0');
        n -= 4;
      } else {
        bytes += static_cast<char>(below(256));
        --n;
      }
    }
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      const std::size_t n = bytes.size() - i < 4 ? bytes.size() - i : 4;
      std::uint64_t group = 0;
      for (std::size_t k = 0; k < 4; ++k)
        group = group * 256 + (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
      if (n == 4 && group == 0) {
        s += 'z';
        continue;
      }
      char digits[5];
      for (int k = 4; k >= 0; --k) {
        digits[k] = static_cast<char>('!' + group % 85);
        group /= 85;
      }
      // n bytes need n + 1 digits. A last byte of 77 makes the group 1291845632, whose first two
      // digits are 24 and 63; the scanner pads these back to a group with the top byte 77.
      s.append(digits, n + 1);
    }
    return s;
  }

  std::string a85_string(int low, int high) {
    static const std::string_view white[] = {" ", "\t", "\n", "\r\n", "\r"};
    std::string s = a85_text(low, high), spaced;
    for (char c : s) {
      spaced += c;
      if (chance(5)) spaced += one_of(white);
    }
    return "<~" + spaced + "~>";
  }

  std::string comment() {
    std::string c;
    switch (below(8)) {
      case 0: c = "%!PS-Adobe-3.0 EPSF-3.0"; break;
      case 1: c = "%%Page: " + word(1, 2, "123456789") + " 1"; break;
      case 2: c = "%%EndComments"; break;
      case 3: c = "%" + std::string(static_cast<std::size_t>(between(5, 100)), '-'); break;
      case 4: c = chance(50) ? "% a \\ b ) ( <~ %" : "%ends in \\"; break;
      case 5:
        c = chance(50) ? "%" : "%%Creator:";
        for (int k = between(10, 25); k > 0; --k) c += " " + word(1, 8);
        break;
      case 6: c = chance(50) ? "%" : "%%Title:"; break;
      default: c = "% " + word(1, 10) + " (" + word(1, 5); break;
    }
    // A form feed ends a comment as a line end does.
    return c + (chance(5) ? "\f" : line_end());
  }

  void add(std::string text, bool unbreakable = false) {
    out.push_back(ps_piece{std::move(text), unbreakable, false});
  }

  // White space between two items, or nothing when PostScript needs none.
  void separate(bool needs_space) {
    // Without a need for space the neighbours touch in four cases of ten. With one, each branch
    // below adds at least one white-space character.
    if (!needs_space && chance(40)) return;
    static const std::string_view spaces[] = {" ", " ", " ", " ", "  ", "   ", "\t", " \t ", "\f "};
    switch (below(10)) {
      case 0: case 1: add(line_end()); break;
      case 2: add(std::string(static_cast<std::size_t>(between(80, 100)), ' ')); break;
      case 3: add(" " + line_end()); break;
      default: add(one_of(spaces)); break;
    }
  }

  // Items, each with white space before it where needed. prev_regular:
  // the text so far ends in a regular character.
  void items(int count, int depth, bool& prev_regular) {
    // prev_regular is shared with the nested calls, so a branch that adds its own pieces must set
    // it before it continues.
    for (; count > 0; --count) {
      const int kind = below(100);
      std::string text;
      bool unbreakable = false, spaced = false;
      if (kind < 14) {
        text = name_text(1, chance(5) ? 40 : 10);
      } else if (kind < 22) {
        text = "/" + name_text(1, 10);
      } else if (kind < 26) {
        text = "//" + name_text(1, 10);
      } else if (kind < 38) {
        text = number();
      } else if (kind < 52) {
        text = "(" + string_content(0, chance(15) ? between(10, 30) : below(6)) + ")";
      } else if (kind < 57) {
        text = "<" + hex_text(0, chance(30) ? 200 : 20) + ">";
      } else if (kind < 62) {
        text = a85_string(0, chance(20) ? 150 : 30);
      } else if (kind < 70) {
        if (depth < 3) {
          static const std::string_view opens[] = {"{", "[", "<<"}, closes[] = {"}", "]", ">>"};
          const int b = below(3);
          separate(false);
          add(std::string(opens[b]));
          prev_regular = false;
          items(below(8), depth + 1, prev_regular);
          separate(false);
          add(std::string(closes[b]));
          prev_regular = false;
        }
        continue;
      } else if (kind < 80) {
        if (chance(50)) add(line_end());  // a comment that begins a line
        else separate(false);
        add(comment());
        prev_regular = false;
        continue;
      } else if (kind < 83) {
        for (int k = between(8, 25); k > 0; --k) text += (chance(5) ? "//" : "/") + name_text(2, 12);
      } else if (kind < 86) {
        // Image data as readhexstring reads it: lines of 80 hex digits or more.
        const int width = chance(50) ? 80 : chance(50) ? 128 : between(80, 200);
        for (int k = between(1, 3); k > 0; --k) {
          // White space on both sides is what lets same_tokens and keeps_the_promise take the
          // digits for hex data; without it a run of 80 would count as an overlong name.
          separate(true);
          add(word(width, width, "0123456789abcdef"));
          add(line_end());
        }
        prev_regular = false;
        continue;
      } else if (kind < 89 && depth == 0) {
        data_block();
        prev_regular = false;
        continue;
      } else if (kind >= 89 && kind < 91 && chance(25) && !long_program) {
        // No cut can split these: the break error is what the run gives.
        unbreakable = true;
        switch (below(3)) {
          // These letters start at g and the number below has a sign and a point, so neither can
          // pass for hex data that may be split.
          case 0: text = word(80, 120, "ghijklmnopqrstuvwxyz"); break;
          case 1: text = "-" + word(80, 90, "0123456789") + ".5"; break;
          default: text = "/" + word(80, 100, "ghijklmnopqrstuvwxyz"); break;
        }
      } else {
        text = chance(50) ? "showpage" : "0 0 moveto";
        spaced = true;
      }
      // Two items merge only where two regular characters meet: b after /a would give /ab, while
      // /a after b needs no space.
      separate(spaced || (prev_regular && is_regular(text.front())));
      // Must come before add, which takes text over by move.
      prev_regular = is_regular(text.back());
      add(std::move(text), unbreakable);
    }
  }

  // ASCII85 data that flushfile reads from the file itself, in lines
  // without white space (some of them beginning with %), the last ending
  // in ~>; now and then a %%BeginData line before it and a comment line
  // after it.
  void data_block() {
    separate(true);
    if (chance(30)) add("%%BeginData: 1 ASCII Lines" + line_end());
    static const std::string_view gaps[] = {" ", " ", " ", "\t", "\n", "\r\n", " % note\n", "\n%note\n"};
    // The four words and their order are what reads_data looks for; gaps may hold comments because
    // those make no tokens. The one line end after flushfile is what data takes before the ASCII85
    // text.
    add("currentfile" + one_of(gaps) + "/ASCII85Decode" + one_of(gaps) + "filter" + one_of(gaps) +
        "flushfile" + line_end());
    out.back().whole = true;  // its data begins on the next line
    const std::string data = a85_text(1, chance(30) ? 600 : 120);
    static const std::size_t widths[] = {64, 75, 78, 79, 80, 81, 100};
    const std::size_t width = chance(70) ? widths[below(7)] : static_cast<std::size_t>(between(1, 120));
    const bool percent_first = chance(50);
    std::size_t at = 0;
    for (;;) {
      std::size_t next = at + width;
      // The search starts at + 1, so a % that already begins this line is passed over and the line
      // gets at least one character. With percent_first, the line is cut before the next %, which
      // then begins a line of data and not a comment.
      const std::size_t percent = data.find('%', at + 1);
      if (percent_first && percent < next) next = percent;
      if (next >= data.size()) break;
      add(data.substr(at, next - at) + line_end());
      at = next;
    }
    std::string tail = data.substr(at);
    // Puts ~> on a line of its own; the two characters stay in one piece, since white space
    // between them is an error.
    if (chance(20)) tail += line_end();
    add(tail + "~>" + line_end());
    if (chance(40)) add(chance(50) ? "%%EndData" + line_end() : "%" + std::string(70, '-') + line_end());
  }
};

}  // namespace

std::vector<ps_piece> random_postscript(std::mt19937_64& rng) {
  generator g{rng, {}, false};
  if (g.chance(70)) g.add("%!PS-Adobe-3.0" + g.line_end());
  bool prev_regular = false;
  // Now and then a program of several fills (the run reads 54000
  // characters at a time), so that every state crosses a fill's end.
  g.long_program = g.chance(3);
  g.items(g.long_program ? g.between(2000, 4000) : g.between(3, 40), 0, prev_regular);
  if (g.chance(50)) {
    g.separate(true);
    g.add("showpage");
    if (g.chance(80)) g.add(g.line_end());
  }
  return std::move(g.out);
}

// Adds nothing between pieces, so dropping a white-space piece can join its neighbours into one
// longer token.
std::string text_of(const std::vector<ps_piece>& pieces) {
  std::string s;
  for (const ps_piece& p : pieces) s += p.text;
  return s;
}

bool holds_unbreakable(const std::vector<ps_piece>& pieces) {
  for (const ps_piece& p : pieces)
    if (p.unbreakable) return true;
  return false;
}

bool keeps_the_promise(const std::vector<ps_piece>& pieces) {
  const token_scan scan = scan_postscript(text_of(pieces));
  if (!scan.error.empty()) return false;
  // An unbreakable piece lifts the length limit for the whole program, but the scan above must
  // succeed in either case.
  if (holds_unbreakable(pieces)) return true;
  for (const ps_token& t : scan.tokens) {
    const bool regular = t.kind == ps_kind::name || t.kind == ps_kind::number ||
                         t.kind == ps_kind::literal_name || t.kind == ps_kind::immediate_name;
    // 40 is the longest name that name_text is asked for; 41 to 79 characters fail, hex digits or
    // not.
    if (!regular || t.text.size() <= 40) continue;
    // The same test as in same_tokens, so a run accepted here is one that may be cut there. A
    // literal name of 80 hex digits is refused.
    const bool hex_data = (t.kind == ps_kind::name || t.kind == ps_kind::number) &&
                          t.text.size() >= 80 && t.space_before && t.space_after &&
                          t.text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex_data) return false;
  }
  return true;
}
