#include "scan/ps_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The stored text and, one letter a byte, its classes: c code, s string,
// h hex, a ASCII85, m comment, d DSC comment; upper case when glued.
struct scanned {
  std::string stored, classes;
};

scanned scan(const std::string& input, ps_scan& s) {
  scanned out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (s.judge) {
      std::size_t n = input.size() - i;
      ps_judge_line(s, bytes + i, n < ps_line_lookahead ? n : ps_line_lookahead);
    }
    int k = ps_step(s, bytes[i]);
    if (k == ps_dropped) continue;
    out.stored += input[i];
    char letter = "cshamd"[psc_kind_of(static_cast<std::uint8_t>(k))];
    if (k & psc_glued) letter = static_cast<char>(letter - 'a' + 'A');
    out.classes += letter;
  }
  return out;
}

scanned scan(const std::string& input, int keep = 0) {
  ps_scan s;
  s.keep_comments = keep;
  return scan(input, s);
}

}  // namespace

TEST(PsScanner, ClassesOfEachKindOfToken) {
  struct row {
    const char* name;
    std::string input, stored, classes;
  };
  const row rows[] = {
      {"comment dropped up to its line end", "a %b\nc", "a \nc", "cccc"},
      {"a form feed ends a comment too", "%b\fc", "\fc", "cc"},
      {"string with a percent", "(a%)", "(a%)", "csss"},
      {"escaped backslash closes the string", "(\\\\)%x", "(\\\\)", "csSs"},
      {"escaped parenthesis keeps it open", "(\\)%)", "(\\)%)", "csSss"},
      {"octal escape of three digits, then text", "(\\1234)", "(\\1234)", "csSSSss"},
      {"octal escape ends at a non-digit", "(\\19)", "(\\19)", "csSss"},
      {"nested parentheses", "((%))%", "((%))", "cssss"},
      {"unmatched close is code", ") %x", ") ", "cc"},
      {"hex string", "<4f>%", "<4f>", "chhh"},
      {"dictionary marks are glued", "<</a 1>>%", "<</a 1>>", "cCcccccC"},
      {"ASCII85 string holds % and (", "<~%(~>%", "<~%(~>", "cAaaaA"},
      {"immediate name", "//x", "//x", "cCc"},
  };
  for (const row& r : rows) {
    scanned got = scan(r.input);
    EXPECT_EQ(got.stored, r.stored) << r.name;
    EXPECT_EQ(got.classes, r.classes) << r.name;
  }
}

TEST(PsScanner, StateCarriesAcrossCalls) {
  // One byte at a time through the same state, as fills of any size see it.
  ps_scan s;
  std::string stored;
  for (char c : std::string("(a\\")) stored += scan(std::string(1, c), s).stored;
  EXPECT_EQ(scan(")%", s).classes, "Ss");  // the ')' is escaped, '%' in string
  EXPECT_EQ(scan(") %x", s).stored, ") ");
}

TEST(PsScanner, KeptComments) {
  EXPECT_EQ(scan("%!PS\n%%Page: 1\nx %y\n", 1).classes,
            std::string("mmmm") + "c" + "mdddddddd" + "c" + "cc" + "c");
  // Only a comment that begins a line is kept.
  EXPECT_EQ(scan(" %a\n", 1).stored, " \n");
  // A CR ends a kept comment with its class, so the breaker ends a record.
  EXPECT_EQ(scan("%a\rb", 1).classes, "mmmc");
  // A form feed ends it too; what follows is program text.
  EXPECT_EQ(scan("%a\f(b", 1).classes, "mmccs");
}

TEST(PsScanner, TheHeaderIsKeptWithoutKeepComments) {
  // From a new file's start, as the fills scan it: what is stored without
  // keep_comments, which keeps the same header as keep_comments does.
  struct row {
    const char* name;
    std::string input, stored;
  };
  const row rows[] = {
      {"the %! line", "%!PS\n%%Title: x\n1 %a\n", "%!PS\n\n1 \n"},
      {"an EPS header up to %%EndComments", "%!PS EPSF-3.0\n%%A\n%%EndComments\n%%B\nx\n",
       "%!PS EPSF-3.0\n%%A\n%%EndComments\n\nx\n"},
      {"an EPS header up to a line that is no comment",
       "%!PS EPSF-3.0\r\n%%A\r\nx\r\n%%B\r\n", "%!PS EPSF-3.0\r\n%%A\r\nx\r\n\r\n"},
      {"a blank line ends it", "%!PS EPSF-3.0\n\n%%A\n", "%!PS EPSF-3.0\n\n\n"},
      {"a lone CR begins no line", "%!PS EPSF-3.0\r%%A\n", "%!PS EPSF-3.0\r\n"},
      {"a form feed ends it", "%!PS EPSF-3.0\f\n%%A\n", "%!PS EPSF-3.0\f\n\n"},
      {"EPSF- on a later line names nothing", "%!PS\n%%EPSF-3.0\n", "%!PS\n\n"},
      {"no %! first", "%%!PS\n", "\n"},
      {"a % alone", "%\n%!\n", "\n\n"},
      {"not at the start", " %!PS EPSF-3.0\n%%A\n", " \n\n"},
      {"%!PS in a later line", "x\n%!PS\n", "x\n\n"},
  };
  for (const row& r : rows) {
    ps_scan s;
    ps_start_file(s);
    EXPECT_EQ(scan(r.input, s).stored, r.stored) << r.name;
    ps_scan kept;
    kept.keep_comments = 1;
    ps_start_file(kept);
    const scanned all = scan(r.input, kept);
    ps_scan again;
    ps_start_file(again);
    const scanned header = scan(r.input, again);
    // Up to where the two part, each byte has the class keep_comments gives.
    for (std::size_t i = 0; i < header.classes.size() && i < all.classes.size(); ++i) {
      if (header.stored[i] != all.stored[i]) break;
      EXPECT_EQ(header.classes[i], all.classes[i]) << r.name << " at " << i;
    }
  }
  // The %! line's classes: a comment, and DSC from the second % on.
  ps_scan s;
  ps_start_file(s);
  EXPECT_EQ(scan("%!PS EPSF-3.0\n%%A\n", s).classes, "mmmmmmmmmmmmmc" "mddc");
}

TEST(PsScanner, Ascii85DataLines) {
  const std::string head = "/DataSource currentfile /ASCII85Decode filter\nimage\n";
  // A data line that begins with % is data, also after blanks; the ~> line
  // ends the data, and the comment after it is dropped again.
  scanned got = scan(head + "%(a\n \t%b\n!!~>\n%c\n");
  EXPECT_EQ(got.stored, head + "%(a\n \t%b\n!!~>\n\n");
  EXPECT_EQ(got.classes.substr(head.size()), "aaaa" "aaaaa" "aaaAc" "c");
  // A lone CR ends the line before data as an LF does; a CR LF once.
  EXPECT_EQ(scan("/ASCII85Decode filter\r%a~> %c\n").stored,
            "/ASCII85Decode filter\r%a~> \n");
  EXPECT_EQ(scan("/ASCII85Decode filter\r\n%a b\r\n%a~>\r\n").stored,
            "/ASCII85Decode filter\r\n\r\n%a~>\r\n");
  // A lone CR inside a data line is white space to the filter, no line end.
  EXPECT_EQ(scan(head + "%a\r%b~> %c\n").stored, head + "%a\r%b~> \n");
  // Lines with blanks are code: a comment there is dropped.
  EXPECT_EQ(scan(head + "%a b\n").stored, head + "\n");
  // The DSC comment before data opens a watch too; another one does not.
  EXPECT_EQ(scan("%%BeginData: 9 ASCII Lines\nimage\n%(a\n").stored, "\nimage\n%(a\n");
  EXPECT_EQ(scan("%%BeginDat\nimage\n%(a\n").stored, "\nimage\n\n");
  // In a DSC data block a "~>" ends one part of the data, not the watch:
  // each scan line may be read by a filter of its own.
  EXPECT_EQ(scan("%%BeginData: 9\nimage\nab~>\n c%d~>\ne%f~>\n").stored,
            "\nimage\nab~>\n c%d~>\ne%f~>\n");
  // A part may go on over lines, as any data run.
  EXPECT_EQ(scan("%%BeginData: 9\nimage\nab~>\n cd\n%e~>\n").stored,
            "\nimage\nab~>\n cd\n%e~>\n");
  // A line that begins with '%' or holds a lone CR begins no part: code again.
  EXPECT_EQ(scan("%%BeginData: 9\nimage\nab~>\n%EndData\nc%d~>\n%\r5\n").stored,
            "\nimage\nab~>\n\nc\n\r5\n");
  // After the name alone the first "~>" ends the watch.
  EXPECT_EQ(scan(head + "ab~>\n c%d~>\n").stored, head + "ab~>\n c\n");
  EXPECT_EQ(scan("%%BeginData: 9\n", 1).classes, "mdddddddddddddc");
  // Before the name, separator lines and DSC comments are comments.
  EXPECT_EQ(scan("%%EndComments\n%-----------\n" + head).stored, "\n\n" + head);
  // Without the name, or past the watched lines, a line is code.
  EXPECT_EQ(scan("image\n%abc\n").stored, "image\n\n");
  std::string late = head;
  for (int i = 0; i < ps_a85_watch_lines; ++i) late += "x y\n";
  EXPECT_EQ(scan(late + "%abc\n").stored, late + "\n");
}

TEST(PsScanner, DataRunAtOnceHoldsBlanks) {
  // After "/ASCII85Decode filter cvx exec" at a line's end the filter runs
  // the lines after it: blanks are white space in the data, and % is data.
  struct row {
    const char* name;
    std::string input, stored;
  };
  const std::string exec = "currentfile /ASCII85Decode filter cvx exec";
  const row rows[] = {
      {"art with blanks", exec + "\n0H` %l0d( a\n %b  c~> %x\n%y\n",
       exec + "\n0H` %l0d( a\n %b  c~> \n\n"},
      {"CR LF and blanks before the words' end", exec + "  \r\n0H %a\r\n~>\r\n",
       exec + "  \r\n0H %a\r\n~>\r\n"},
      {"a lone CR ends the line", exec + "\r0H %a~>", exec + "\r0H %a~>"},
      {"a line of another byte ends the block", exec + "\n} def %a\n%b c\n",
       exec + "\n} def \n\n"},
      {"the words split by blanks", "/ASCII85Decode  filter\tcvx  exec\n0H %a~>\n",
       "/ASCII85Decode  filter\tcvx  exec\n0H %a~>\n"},
      {"other words", "/ASCII85Decode filter cvx exec pop\n0H %a~>\n",
       "/ASCII85Decode filter cvx exec pop\n0H \n"},
      {"not at the line's end", "/ASCII85Decode filter cvx exec }\n0H %a~>\n",
       "/ASCII85Decode filter cvx exec }\n0H \n"},
      {"a comment after them", "/ASCII85Decode filter cvx exec %c\n0H %a~>\n",
       "/ASCII85Decode filter cvx exec \n0H \n"},
      {"without the name", "/ASCII85 filter cvx exec\n0H %a~>\n",
       "/ASCII85 filter cvx exec\n0H \n"},
      {"the block ends at its ~>", exec + "\n0H~>\n0H %a\n", exec + "\n0H~>\n0H \n"},
  };
  for (const row& r : rows) EXPECT_EQ(scan(r.input).stored, r.stored) << r.name;
  // Its bytes are ASCII85 text: a cut may fall anywhere but inside "~>".
  EXPECT_EQ(scan(exec + "\na b~>\n").classes.substr(exec.size() + 1), "aaaaAc");
}

TEST(PsScanner, CommentLinesThatBeginWithAMarkAreKept) {
  // A string that begins with '%' is a mark a program may read lines up
  // to: a comment line that begins with it stays, written as a kept one.
  struct row {
    const char* name;
    std::string input, stored;
  };
  const row rows[] = {
      {"pdftops' reader", "(%-EOD-) eq\n%-EOD-\n%-EOD- x\n%-EO\n", "(%-EOD-) eq\n%-EOD-\n%-EOD- x\n\n"},
      {"the mark before its reader's line", "%END\n(%END) eq\n%END\n", "\n(%END) eq\n%END\n"},
      {"only where it begins a line", "(%END)\n x %END\n %END\n", "(%END)\n x \n \n"},
      {"CR LF lines", "(%END)\r\n%END\r\n", "(%END)\r\n%END\r\n"},
      {"no mark after a lone CR", "(%END)\r%END\n", "(%END)\r\n"},
      {"a DSC comment is no mark", "(%%EOF)\n%%EOF\n", "(%%EOF)\n\n"},
      {"nor %!", "(%!PS)\n%!PS\n", "(%!PS)\n\n"},
      {"too short", "(%ab)\n%ab\n", "(%ab)\n\n"},
      // Illustrator's readers skip up to such lines as these.
      {"as long as Illustrator's", "(%AI5_End_NonPrinting--) eq\n%AI5_End_NonPrinting--\n",
       "(%AI5_End_NonPrinting--) eq\n%AI5_End_NonPrinting--\n"},
      {"too long", "(%abcdefghijklmnopqrstuvwxyz0123456)\n%abcdefghijklmnopqrstuvwxyz0123456\n",
       "(%abcdefghijklmnopqrstuvwxyz0123456)\n\n"},
      {"with a blank", "(%a bc)\n%a bc\n", "(%a bc)\n\n"},
      {"with an escape", "(%a\\)bc)\n%a)bc\n", "(%a\\)bc)\n\n"},
      {"not first in the string", "(x%END)\n%END\n", "(x%END)\n\n"},
      {"in a comment", "% (%END)\n%END\n", "\n\n"},
      {"several marks", "(%END) (%STOP)\n%STOP\n%END\n", "(%END) (%STOP)\n%STOP\n%END\n"},
  };
  for (const row& r : rows) EXPECT_EQ(scan(r.input).stored, r.stored) << r.name;
  // A kept mark line has the class of a kept comment.
  EXPECT_EQ(scan("(%END)\n%END\n").classes.substr(7), "mmmmc");
  // The first ps_max_marks marks count.
  std::string many, lines;
  for (int i = 0; i < 10; ++i) {
    many += "(%mark" + std::to_string(i) + ") ";
    lines += "%mark" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(scan(many + "\n" + lines).stored,
            many + "\n%mark0\n%mark1\n%mark2\n%mark3\n%mark4\n%mark5\n%mark6\n%mark7\n\n\n");
}

TEST(PsScanner, IsDataLine) {
  struct row {
    std::string line;
    int data;
  };
  const row rows[] = {
      {"Gb\"0;!!z\r\n", 1}, {"abc~>\n", 1}, {"~>", 1},  {"ab c\n", 0},
      {"\n", 0},            {"ab~x\n", 0},  {"abv\n", 0}, {"abc", 1},
      {" \t%U+b\n", 1},     {"  ~>\n", 1},  {"  \n", 0},  {" ", 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(ps_is_data_line(reinterpret_cast<const unsigned char*>(r.line.data()),
                              r.line.size()),
              r.data)
        << r.line;
}

TEST(PsScanner, FindsBinaryAndByteCountedStreams) {
  auto found = [](const std::string& input) {
    ps_scan s;
    scan(input, s);
    return std::to_string(s.found_binary) + std::to_string(s.found_stream);
  };
  EXPECT_EQ(found("1 2 add\tx\f\r\n\x04\n"), "00");
  EXPECT_EQ(found("(caf\xe9) show % \x01\xff\n"), "00");
  EXPECT_EQ(found("image \xff\xd8"), "10");
  EXPECT_EQ(found("(a\x01)"), "10");
  EXPECT_EQ(found("<</Length 5>>stream\nabcde"), "01");
  EXPECT_EQ(found("<</Length 5>>\nstream\n"), "01");
  EXPECT_EQ(found("<</Size 5>>stream\n"), "00");
}

TEST(PsScanner, FindsAsciiDataFarFromItsFilter) {
  // A watch that the name opens and that runs out with no data line: the
  // filter reads data the rules do not find (djvups' ReadData procedure).
  auto lines = [](int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += "1 2 add pop\n";
    return r;
  };
  const std::string proc = "/ReadData { currentfile /ASCII85Decode filter } def\n";
  struct row {
    const char* name;
    std::string input;
    int far;
  };
  const row rows[] = {
      {"far from its data", proc + lines(40) + "ReadData\n%a~>\n", 1},
      {"the watch not yet run out", proc + lines(30), 0},
      {"data within the watch", proc + lines(20) + "ReadData\n%a~>\n" + lines(40), 0},
      {"data right after the name", "currentfile /ASCII85Decode filter\n!!~>\n" + lines(40), 0},
      {"a watch opened by %%BeginData", "%%BeginData: 1\n" + lines(40), 0},
      {"data run at once", "/ASCII85Decode filter cvx exec\na b~>\n" + lines(40), 0},
      {"a name in a string", "(/ASCII85Decode)\n" + lines(40), 0},
  };
  for (const row& r : rows) {
    ps_scan s;
    scan(r.input, s);
    EXPECT_EQ(s.found_far_data, r.far) << r.name;
  }
}
