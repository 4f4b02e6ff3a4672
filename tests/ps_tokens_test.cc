// The oracle scanner of the PostScript property test, checked against the
// language's scanner rules case by case and against Ghostscript's scanner
// on random programs, so that its verdicts can be trusted.
#include "support/ps_tokens.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/random_postscript.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

struct scan_case {
  std::string input, tokens;
};

const scan_case scan_cases[] = {
    // Names and numbers.
    {"moveto 12 -3.5 /x //y", "name:moveto num:12 num:-3.5 lit:x imm:y"},
    {"16#ff 1e 1.e5 -.5 .5e-3 + 2#102 1. 1e+3", "num:16#ff name:1e num:1.e5 num:-.5 num:.5e-3 "
                                                "name:+ name:2#102 num:1. num:1e+3"},
    {"/a/b//c/", "lit:a lit:b imm:c lit:"},
    {"a\\b~ @x", "name:a\\\\b~ name:@x"},
    {"<</a[1 2]>>{x}", "<< lit:a [ num:1 num:2 ] >> { name:x }"},
    // Every escape, and the octal one to three digits, overflow ignored.
    {"(a\\nb\\rc\\td\\be\\ff\\\\g\\(h\\)i)", "str:\"a\\nb\\rc\\td\\010e\\014f\\\\g(h)i\""},
    {"(\\101\\1012\\7\\77\\777x\\0)", "str:\"AA2\\007?\\377x\\000\""},
    {"(\\8\\a\\%\\x)", "str:\"8a%x\""},
    // Nesting; an escaped backslash does not escape the parenthesis.
    {"(a(b)c)()", "str:\"a(b)c\" str:\"\""},
    {"(\\\\) = % ))\n(50%) =", "str:\"\\\\\" name:= str:\"50%\" name:="},
    {"(x\\)y\\(z)", "str:\"x)y(z\""},
    // Backslash and a line end (LF, CR LF, CR) is nothing; a line end in a
    // string is one newline whatever its form.
    {"(a\\\nb\\\r\nc\\\rd)", "str:\"abcd\""},
    {"(a\r\nb\rc\nd\n\re)", "str:\"a\\nb\\nc\\nd\\n\\ne\""},
    {"(\\\r\r\n)", "str:\"\\n\""},
    {"(tab\there)", "str:\"tab\\there\""},
    // Hex strings: white space ignored, an odd last digit padded with 0.
    {"<48 65\n6c6C\t6>", "hex:\"Hell`\""},
    {"<>< >", "hex:\"\" hex:\"\""},
    // ASCII85: decoded, white space ignored, z, a short last group.
    {"<~87cURD]i,\"Ebo80~>", "a85:\"Hello World!\""},
    {"<~9jqo^ z\n BlbD-~>", "a85:\"Man \\000\\000\\000\\000is d\""},
    {"<~%!!!!~><~!!~><~~>", "a85:\"\\014r\\022\\304\" a85:\"\\000\" a85:\"\""},
    {"<<<~!!~>>>", "<< a85:\"\\000\" >>"},
    // Comments end at any line end and go; the line end stays white space.
    {"a% c (\nb%%Page: 1 1\rc %-----\r\nd%", "name:a name:b name:c name:d"},
    {"(%not a comment)", "str:\"%not a comment\""},
    {"%a\f(b) %c\f\r\nd", "str:\"b\" name:d"},  // a form feed ends a comment too
    // In-line ASCII85 data read by flushfile, % and parentheses included.
    {"currentfile /ASCII85Decode filter flushfile\n9jqo^\n%()~>\nshowpage",
     "name:currentfile lit:ASCII85Decode name:filter name:flushfile data:\"Man \\014\\264\" "
     "name:showpage"},
    {"currentfile /ASCII85Decode filter flushfile\r\nz~>", "name:currentfile "
     "lit:ASCII85Decode name:filter name:flushfile data:\"\\000\\000\\000\\000\""},
    {"currentfile /ASCII85Decode filter % no data\nflushfile", "name:currentfile "
     "lit:ASCII85Decode name:filter name:flushfile error"},
    // Syntax errors stop the scan.
    {"1 (abc", "num:1 error"},
    {"a ) b", "name:a error"},
    {"a > b", "name:a error"},
    {"<4g>", "error"},
    {"<~a~b~>", "error"},
    {"<~!~>", "error"},
    {"<~uuuuu~>", "error"},
    {"(\\", "error"},
};

TEST(PsTokens, ScansEveryKindOfToken) {
  for (const scan_case& c : scan_cases)
    EXPECT_EQ(show_tokens(scan_postscript(c.input)), c.tokens)
        << "input \"" << c_escaped(c.input) << "\"";
}

TEST(PsTokens, KeepsTheCommentsApart) {
  const token_scan s = scan_postscript("%!PS-Adobe-3.0\r\n1 %% x (\n(%no)% )\r%\f%");
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_EQ(s.comments.size(), 5u);
  EXPECT_EQ(s.comments[0], "!PS-Adobe-3.0");
  EXPECT_EQ(s.comments[1], "% x (");
  EXPECT_EQ(s.comments[2], " )");
  EXPECT_EQ(s.comments[3], "");
  EXPECT_EQ(s.comments[4], "");
  EXPECT_EQ(s.comment_begins_line, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(scan_postscript("%a\n%b\r\n%c\r%d").comment_begins_line,
            (std::vector<bool>{true, true, true, false}));
}

TEST(PsTokens, NotesTheWhiteSpaceAroundAToken) {
  const token_scan s = scan_postscript("a(b) c\n/d");
  ASSERT_EQ(s.tokens.size(), 4u);
  EXPECT_TRUE(s.tokens[0].space_before);  // the start of the input
  EXPECT_FALSE(s.tokens[0].space_after);
  EXPECT_FALSE(s.tokens[1].space_before);
  EXPECT_TRUE(s.tokens[1].space_after);
  EXPECT_TRUE(s.tokens[2].space_after);
  EXPECT_TRUE(s.tokens[3].space_before);
  EXPECT_TRUE(s.tokens[3].space_after);  // the end of the input
}

struct compare_case {
  std::string want, got;
  bool same;
};

TEST(PsTokens, ComparesTokensAndHexDataRuns) {
  const std::string h40a = "0123456789abcdefABCDEF0123456789abcdef01";
  const std::string h40b = "fedcba98765432100123456789ABCDEFfedcba98";
  const std::string h80 = h40a + h40b;
  const compare_case cases[] = {
      {"1 (a) moveto", "1\r\n(a)\r\nmoveto", true},
      {"(a\nb)", "(a\\nb)", true},     // strings by value
      {"(a b)", "(a\\\r\n b)", true},  // a continuation is nothing
      {"(ab)", "(a b)", false},
      {"(A)", "<41>", false},  // the same value in another form
      {"/a/b", "/a /b", true},
      {"/ab", "/a b", false},
      {"12 34", "1234", false},
      {"1234", "12 34", false},  // a short run of digits is no data
      {"x " + h80 + " y", "x " + h40a + "\r\n" + h40b + " y", true},
      {"x " + h80 + " y", "x " + h40a + " " + h40a + " y", false},
      {"x " + h80 + " y", "x " + h40a + " y", false},
      {"x " + h80 + " 12", "x " + h40a + "\r\n" + h40b + "12", false},
      {"(a)" + h80 + " y", "(a)" + h40a + "\r\n" + h40b + " y", false},  // no white space before
      {"{ a }", "{ a } b", false},
      {"{ a } b", "{ a }", false},
  };
  for (const compare_case& c : cases) {
    const token_scan want = scan_postscript(c.want), got = scan_postscript(c.got);
    ASSERT_TRUE(want.error.empty() && got.error.empty()) << c_escaped(c.want);
    std::string why;
    EXPECT_EQ(same_tokens(want.tokens, got.tokens, why), c.same)
        << "\"" << c_escaped(c.want) << "\" against \"" << c_escaped(c.got) << "\"";
    EXPECT_EQ(why.empty(), c.same) << why;
  }
}

TEST(PsTokens, EscapesBytesAsACStringLiteral) {
  EXPECT_EQ(c_escaped(std::string("a\\\"\n\r\t\0\x7f\xff ~", 11)),
            "a\\\\\\\"\\n\\r\\t\\000\\177\\377 ~");
}

}  // namespace

namespace {

// What Ghostscript's own scanner reads from each of the files: each token
// the token operator returns on a line (procedures item by item, strings
// whole as their length and bytes: == would shorten long ones), or ""
// after an error. One run of gs for all of them.
std::vector<std::string> gs_tokens(const temp_dir& dir, const std::vector<std::string>& names) {
  const std::string end = "@@end-of-file@@";
  std::string script =
      "/pr { dup type dup /arraytype eq exch /packedarraytype eq or\n"
      "  { ({) print { pr } forall (}) print }\n"
      "  { dup type /stringtype eq { dup length =only (:) print print } { ==only } ifelse }\n"
      "  ifelse ( ) print } bind def\n[";
  for (const std::string& name : names) script += " (" + (dir / name) + ")";
  script += " ] {\n  (r) file /f exch def\n"
            "  { { f token not { exit } if pr (\\n) print } loop } stopped\n"
            "  { clear (\\nError\\n) print } if (" + end + "\\n) print\n} forall\n";
  write_file(dir / "dump.ps", script);
  const command_result r = run_command(
      {"gs", "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-dNOPAUSE",
       "--permit-file-read=" + dir.path + "/", dir / "dump.ps"},
      300);
  std::vector<std::string> dumps;
  std::size_t from = 0;
  for (std::size_t at; (at = r.output.find(end + "\n", from)) != std::string::npos;
       from = at + end.size() + 1) {
    std::string dump = r.output.substr(from, at - from);
    dumps.push_back(dump.find("\nError\n") == std::string::npos ? dump : "");
  }
  dumps.resize(names.size());  // what a failed run did not give stays ""
  return dumps;
}

// A program the comparison can put to Ghostscript: no //name (looked up
// while scanning), no in-line data (which gs would scan as tokens), no hex
// data (which the oracle compares with white space ignored).
bool gs_comparable(const token_scan& scan) {
  for (const ps_token& t : scan.tokens)
    if (t.kind == ps_kind::immediate_name || t.kind == ps_kind::data ||
        ((t.kind == ps_kind::name || t.kind == ps_kind::number) && t.text.size() >= 80))
      return false;
  return true;
}

}  // namespace

// The oracle against Ghostscript: random programs, each with one white-space
// character put in at a random place (in a string it is a newline, or after
// a backslash a continuation; in a name it splits it; in a comment a line
// end or a form feed ends it), must be the same or differ for both.
TEST(PsTokens, AgreesWithGhostscriptOnWhatWhiteSpaceChanges) {
  if (find_program("gs").empty()) GTEST_SKIP() << "gs not installed";
  temp_dir dir;
  static const char* const white[] = {"\n", "\r\n", "\r", " ", "\t", "\f"};
  std::vector<std::string> names;
  std::vector<bool> oracle_same;
  std::vector<std::string> shown;
  for (int i = 0; i < 2000; ++i) {
    std::mt19937_64 rng(777 + i);
    const std::string program = text_of(random_postscript(rng));
    std::string changed = program;
    changed.insert(rng() % (program.size() + 1), white[rng() % 6]);
    const token_scan a = scan_postscript(program), b = scan_postscript(changed);
    if (!a.error.empty() || !b.error.empty() || !gs_comparable(a) || !gs_comparable(b)) continue;
    const std::string n = std::to_string(i);
    write_file(dir / (n + "a.ps"), program);
    write_file(dir / (n + "b.ps"), changed);
    names.push_back(n + "a.ps");
    names.push_back(n + "b.ps");
    std::string why;
    oracle_same.push_back(same_tokens(a.tokens, b.tokens, why));
    shown.push_back("\"" + c_escaped(program) + "\"\nagainst \"" + c_escaped(changed) + "\"\n" + why);
  }
  const std::vector<std::string> dumps = gs_tokens(dir, names);
  int same = 0, differ = 0;
  for (std::size_t k = 0; k < oracle_same.size(); ++k) {
    if (dumps[2 * k].empty() || dumps[2 * k + 1].empty()) continue;  // gs: a syntax error
    EXPECT_EQ(oracle_same[k], dumps[2 * k] == dumps[2 * k + 1]) << shown[k];
    (oracle_same[k] ? same : differ) += 1;
  }
  // Both verdicts are put to the test.
  EXPECT_GE(same, 10);
  EXPECT_GE(differ, 10);
}
