#include "run/convert_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "run/conversion_setup.h"
#include "run/display.h"
#include "support/console_capture.h"
#include "support/reference_conversion.h"

namespace {

struct converted {
  std::string output, console;
  run_counters counts;
  file_outcome result;
};

converted convert(const std::string& input, std::size_t window = default_window) {
  conversion c;
  run_options options;
  options.record_length = static_cast<int>(window) - 1;
  EXPECT_EQ(set_up_conversion(c, options), setup_done);
  const std::string in_path = temp_path("in"), out_path = temp_path("out");
  write_file(in_path, input);
  file_rec in{std::fopen(in_path.c_str(), "rb"), in_path};
  file_rec out{std::fopen(out_path.c_str(), "wb"), out_path};
  console_capture console;
  start_file(c);
  read_first_fill(c, in, console_display());
  converted r;
  r.result = convert_file(c, in, out);
  r.counts = c.counts;
  r.output = read_file(out_path);
  r.console = console.text();
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  return r;
}

// Tokens, strings with %, comments, tabs, lone CRs, CR LF line ends, and
// long lines with blanks: text that the whole-input reading describes (the
// scanner's other rules are tested with the fill and the record breaker).
std::string generated_text(std::mt19937& rng, std::size_t size) {
  static const std::string_view pieces[] = {
      "moveto", "0 0", " ", " ", "  ", "\t", "\r\n", "\r\n", "\r\n", "\r",
      "(a%b)", "(x%y%)", "% comment (", "%%Page: 1 1", "%", "% )",
      "\xff\x80", std::string_view("\0", 1), "showpage"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string s;
  while (s.size() < size) {
    s += pieces[pick(rng)];
    // Keep every run of non-blanks well short of a record.
    if (s.size() % 7 == 0) s += ' ';
  }
  return s;
}

// Pieces like the above, each followed by a blank, with no blanks but
// single ones: every dozen characters of a line hold a cut.
std::string blank_separated_text(std::mt19937& rng, std::size_t size) {
  static const std::string_view pieces[] = {
      "moveto", "0 0", "a\tb", "\r\n", "\r\n", "c\rd", "(a%b)", "(x%y%)",
      "% comment (", "%%Page: 1 1", "% )", "\xff\x80", "showpage"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string s;
  while (s.size() < size) {
    s += pieces[pick(rng)];
    s += ' ';
  }
  return s;
}

std::string lines_text(std::size_t size) {
  std::string s;
  while (s.size() < size) s += "some words here\r\n";
  return s.substr(0, size);
}

}  // namespace

TEST(ConvertFile, AgreesWithAWholeInputReadingAcrossFills) {
  std::mt19937 rng(20261222);
  std::vector<std::string> inputs;
  for (std::size_t size : {100u, 5000u, 60000u, 170000u})
    inputs.push_back(generated_text(rng, size));
  // A CR LF split by the end of the first fill.
  {
    std::string s;
    while (s.size() < 53999) s += "word ";
    inputs.push_back(s.substr(0, 53999) + "\r\nnext line\r\n");
  }
  // A comment straddling the first fill's end, and one nearly filling a
  // whole fill on its own.
  {
    std::string s;
    while (s.size() < 53990) s += "ab cd ";
    s += "%(" + std::string(300, 'c') + "\r\nafter\r\n%" +
         std::string(54500, 'k') + "\r\ntail";
    inputs.push_back(s);
  }
  // A CR that ends both the line buffer and the first fill, followed in the
  // input by a comment that ends in an LF: after the comment is dropped the
  // CR and that LF are a line end. Lines of 79 characters and CR LF take
  // 81 characters a record, so the 54th-character first line puts a CR at
  // the last place of the fill.
  {
    std::string s = std::string(53, 'p') + "\r\n";
    for (int i = 0; i < 665; ++i) s += std::string(79, 'c') + "\r\n";
    ASSERT_EQ(s.size() + 79, 53999u);
    inputs.push_back(s + std::string(79, 'c') + "\r%note\nafter\r\n");
  }
  for (const std::string& input : inputs) {
    reference_result e = reference_conversion(input);
    EXPECT_FALSE(e.broken) << "unbreakable text in a generated input";
    converted got = convert(input);
    EXPECT_EQ(got.result, file_outcome::converted);
    EXPECT_TRUE(got.output == e.output) << "input of " << input.size();
    EXPECT_EQ(got.counts.in_lines, e.in_lines) << "input of " << input.size();
    EXPECT_EQ(got.counts.out_lines, e.out_lines) << "input of " << input.size();
    EXPECT_EQ(got.counts.char_count, static_cast<std::int64_t>(input.size()));
  }
}

TEST(ConvertFile, AgreesWithTheWholeInputReadingAtOtherWidths) {
  // Windows below, at and above the 64 bytes the fast path searches at once,
  // and the widest; the text's runs of non-blanks stay short of each.
  std::mt19937 rng(20261224);
  std::vector<std::string> inputs;
  for (std::size_t size : {3000u, 60000u, 170000u})
    inputs.push_back(blank_separated_text(rng, size));
  inputs.push_back(lines_text(120000));
  for (std::size_t window : {14u, 33u, 63u, 64u, 65u, 81u, 256u}) {
    for (const std::string& input : inputs) {
      const std::string what =
          "window " + std::to_string(window) + ", input of " + std::to_string(input.size());
      reference_result e = reference_conversion(input, window);
      ASSERT_FALSE(e.broken) << what << ": \"" << e.offending << "\"";
      converted got = convert(input, window);
      EXPECT_EQ(got.result, file_outcome::converted) << what;
      EXPECT_TRUE(got.output == e.output) << what;
      EXPECT_EQ(got.counts.in_lines, e.in_lines) << what;
      EXPECT_EQ(got.counts.out_lines, e.out_lines) << what;
      EXPECT_EQ(got.counts.char_count, static_cast<std::int64_t>(input.size())) << what;
    }
  }
}

TEST(ConvertFile, LineEndsOfEitherKind) {
  struct row {
    std::string input, output;
    std::int64_t in_lines, out_lines;
  };
  const row rows[] = {
      {"ab\ncd\n", "ab\r\ncd\r\n\r\n", 3, 3},
      {"ab\r\ncd\r\n", "ab\r\ncd\r\n\r\n", 3, 3},
      {"ab\n\r\ncd", "ab\r\n\r\ncd\r\n", 3, 3},
      {"a\rb\n", "a b\r\n\r\n", 2, 2},  // a lone CR is still a blank
      {"(a\rb)\n", "(a\r\nb)\r\n\r\n", 3, 3},  // in a string, a line end
  };
  for (const row& r : rows) {
    converted got = convert(r.input);
    EXPECT_EQ(got.output, r.output);
    EXPECT_EQ(got.counts.in_lines, r.in_lines);
    EXPECT_EQ(got.counts.out_lines, r.out_lines);
    EXPECT_EQ(got.counts.char_count, static_cast<std::int64_t>(r.input.size()));
  }
}

TEST(ConvertFile, ShowsTheProgressRowsAndTheClosingLine) {
  // 10 characters and CR LF: two records, final row 2/2/12.
  converted r = convert("0123456789\r\n");
  EXPECT_EQ(r.output, "0123456789\r\n\r\n");
  const std::string row0 =
      "\r\xBA Input line: 0      Output line: 0      Character: 0       \xBA\r";
  const std::string final_row =
      "\r\xBA Input line: 2      Output line: 2      Character: 12      \xBA";
  EXPECT_EQ(r.console,
            "\r% % % % % reading input file % % % % %" + std::string(19, ' ') +
                "\r\r" + std::string(39, ' ') + row0 + final_row + "\n\xC8" +
                std::string(59, '\xCD') + "\xBC\n");

  converted no_line_end = convert("0123456789");
  EXPECT_EQ(no_line_end.output, "0123456789\r\n");
  EXPECT_EQ(no_line_end.counts.in_lines, 1);
  EXPECT_EQ(no_line_end.counts.out_lines, 1);
  EXPECT_EQ(no_line_end.counts.char_count, 10);
}

TEST(ConvertFile, ProgressRowEveryFiftyRecords) {
  auto rows_shown = [](const std::string& console) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = console.find("Input line:", at)) != std::string::npos; ++at)
      ++n;
    return n;
  };
  std::string lines49, lines50;
  for (int i = 0; i < 49; ++i) lines49 += "x\r\n";  // 49 + the empty record
  lines50 = lines49 + "x\r\n";                       // 51 records
  EXPECT_EQ(rows_shown(convert(lines49).console), 2u);  // before 1, final
  converted r51 = convert(lines50);
  EXPECT_EQ(r51.counts.out_lines, 51);
  EXPECT_EQ(rows_shown(r51.console), 3u);  // before 1, before 51, final
  EXPECT_NE(r51.console.find("Output line: 50     "), std::string::npos);
}

namespace {

// A read stream that gives `good` bytes of text, then a read error.
struct failing_source {
  std::string text;
  std::size_t at = 0;
};

ssize_t failing_read(void* cookie, char* buf, std::size_t size) {
  auto* src = static_cast<failing_source*>(cookie);
  if (src->at >= src->text.size()) {
    errno = EIO;
    return -1;
  }
  std::size_t n = std::min(size, src->text.size() - src->at);
  std::memcpy(buf, src->text.data() + src->at, n);
  src->at += n;
  return static_cast<ssize_t>(n);
}

}  // namespace

TEST(ConvertFile, AReadErrorIsReportedAndEndsTheFile) {
  for (std::size_t good : {std::size_t{10}, std::size_t{60000}}) {
    failing_source src{lines_text(good)};
    cookie_io_functions_t io{failing_read, nullptr, nullptr, nullptr};
    conversion c;
    ASSERT_EQ(set_up_conversion(c, run_options{}), setup_done);
    const std::string out_path = temp_path("out");
    file_rec in{fopencookie(&src, "r", io), "bad.ps"};
    file_rec out{std::fopen(out_path.c_str(), "wb"), out_path};
    console_capture console;
    start_file(c);
    read_first_fill(c, in, console_display());
    EXPECT_EQ(convert_file(c, in, out), file_outcome::failed) << good;
    EXPECT_EQ(in.stream, nullptr);
    EXPECT_EQ(out.stream, nullptr);
    const std::string tail = "\a\nError reading from bad.ps!\n";
    std::string shown = console.text();
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << good;
    std::remove(out_path.c_str());
  }
}
