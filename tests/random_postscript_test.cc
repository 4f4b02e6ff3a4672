// The random PostScript of the property test: every program scans without
// a syntax error and keeps the generator's promise, and over a run of programs every kind of token and of
// white space the property is meant to cover turns up.
#include "support/random_postscript.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "support/ps_tokens.h"

namespace {

// A run of names like /a/b/c with no white space, longer than a record.
bool holds_packed_names(const std::string& text) {
  std::size_t run = 0, slashes = 0;
  for (char c : text) {
    if (c == '/') ++slashes;
    if (c == '/' || std::string_view("\0\t\n\f\r ()<>[]{}%", 15).find(c) == std::string_view::npos) {
      if (++run > 80 && slashes >= 5) return true;
    } else {
      run = slashes = 0;
    }
  }
  return false;
}

TEST(RandomPostscript, WritesValidProgramsOfEveryKind) {
  std::map<std::string, int> seen;
  int unbreakable = 0;
  const int programs = 300;
  for (int i = 0; i < programs; ++i) {
    std::mt19937_64 rng(20261222 + i);
    const std::vector<ps_piece> pieces = random_postscript(rng);
    const std::string text = text_of(pieces);
    const token_scan scan = scan_postscript(text);
    ASSERT_TRUE(scan.error.empty()) << scan.error << " in \"" << c_escaped(text) << "\"";
    ASSERT_TRUE(keeps_the_promise(pieces)) << "\"" << c_escaped(text) << "\"";
    unbreakable += holds_unbreakable(pieces);
    auto note = [&](const std::string& what, bool present) { seen[what] += present; };
    for (const ps_token& t : scan.tokens) {
      note(show_token(t).substr(0, show_token(t).find(':')), true);
      const bool text_kind = t.kind == ps_kind::string || t.kind == ps_kind::hex_string ||
                             t.kind == ps_kind::a85_string || t.kind == ps_kind::data;
      if (text_kind) note(show_token(t).substr(0, 3) + " over 80", t.text.size() > 80);
      if (t.kind == ps_kind::name || t.kind == ps_kind::number)
        note("hex run", t.text.size() >= 80 && t.text.find_first_not_of("0123456789abcdef") ==
                                                   std::string::npos);
    }
    for (std::size_t k = 0; k < scan.comments.size(); ++k) {
      const std::string& c = scan.comments[k];
      note("DSC comment", c.rfind("%", 0) == 0);
      note("separator comment", c.rfind("-----", 0) == 0);
      note("long comment that begins a line", scan.comment_begins_line[k] && c.size() > 80);
      note("long DSC comment that begins a line",
           scan.comment_begins_line[k] && c.size() > 80 && c.rfind("%", 0) == 0);
    }
    note("several fills", text.size() > 54000 && !holds_unbreakable(pieces));
    note("LF", text.find('\n') != std::string::npos);
    note("CR LF", text.find("\r\n") != std::string::npos);
    for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at)
      note("lone CR", at + 1 == text.size() || text[at + 1] != '\n');
    note("tab", text.find('\t') != std::string::npos);
    note("80 blanks", text.find(std::string(80, ' ')) != std::string::npos);
    note("packed names", holds_packed_names(text));
    for (const char* escape : {"\\\\", "\\(", "\\)", "\\n", "\\r", "\\t", "\\b", "\\f", "\\\n",
                               "\\\r\n", "\\\r", "\\x"})
      note(std::string("escape ") + c_escaped(escape), text.find(escape) != std::string::npos);
  }
  for (const char* kind : {"name", "num", "lit", "imm", "str", "hex", "a85", "data", "{", "}",
                           "[", "]", "<<", ">>", "str over 80", "hex over 80", "a85 over 80",
                           "dat over 80", "hex run", "DSC comment", "separator comment", "long comment that begins a line",
                           "long DSC comment that begins a line", "LF",
                           "CR LF", "lone CR", "tab", "80 blanks", "packed names", "several fills"})
    EXPECT_GE(seen[kind], 5) << kind;
  for (const char* escape : {"\\\\\\\\", "\\\\(", "\\\\)", "\\\\n", "\\\\r", "\\\\t", "\\\\b",
                             "\\\\f", "\\\\\\n", "\\\\\\r\\n", "\\\\\\r", "\\\\x"})
    EXPECT_GE(seen[std::string("escape ") + escape], 5) << escape;
  // Most programs hold no token too long for a record, so that most runs
  // end with status 0 and the property has something to check.
  EXPECT_GT(unbreakable, 5);
  EXPECT_LT(unbreakable, programs / 4);
}

}  // namespace
