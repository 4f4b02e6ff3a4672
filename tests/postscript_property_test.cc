// The conversion over random PostScript: whenever ruvek ends with status 0,
// every record holds at most 79 characters and ends in CR LF, and the
// output reads as the same tokens as the input without its comments, as
// the oracle scanner in support/ps_tokens reads them. Text holding a name
// or number too long for a record ends with the break error; any other
// text converts. Each program is run as it is and with --keep-comments,
// which must keep the comments that begin a line, continued as comments.
//
// RUVEK_PROPERTY_ITERATIONS sets the number of programs (default 300),
// RUVEK_PROPERTY_SEED the first one's seed (each program i has seed+i, so a
// failing one can be run alone with ITERATIONS=1). A failure shows the
// smallest input found by dropping pieces, then characters, while the same
// failure remains.
//
// What the generator leaves out, and why (support/random_postscript):
// - NUL and bytes outside printable ASCII outside strings: binary data,
//   which records cannot carry (the run names it in a warning line);
// - names or numbers longer than 40 characters, but in the programs marked
//   unbreakable: next to a blank at the start of a record one of 79 has no
//   cut, which is the break error the rules keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/ps_tokens.h"
#include "support/random_postscript.h"
#include "support/run_binary.h"

namespace {

std::uint64_t env_number(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  if (!text || !*text) return otherwise;
  return std::strtoull(text, nullptr, 10);
}

// What failed, by kind (the shrinker keeps the kind), and how.
struct verdict {
  std::string kind;  // empty: the property holds
  std::string detail;
  std::string output;
};

std::string records_fault(const std::string& out) {
  std::size_t start = 0;
  for (int n = 1; start < out.size(); ++n) {
    const std::size_t lf = out.find('\n', start);
    const std::string where = "record " + std::to_string(n) + " ";
    if (lf == std::string::npos) return where + "has no line end";
    if (lf == start || out[lf - 1] != '\r') return where + "ends in a bare LF";
    const std::string record = out.substr(start, lf - 1 - start);
    if (record.find('\r') != std::string::npos) return where + "holds a CR";
    if (record.size() > 79)
      return where + "holds " + std::to_string(record.size()) + " characters: \"" +
             c_escaped(record) + "\"";
    start = lf + 1;
  }
  return "";
}

// With --keep-comments: the output's comments are, in order, the input's
// comments that begin a line, each whole or continued on the records after
// it after `%%+` (a DSC comment, `%%` first) or `%`.
std::string kept_comments_fault(const token_scan& in, const token_scan& out) {
  std::size_t o = 0;
  for (std::size_t k = 0; k < in.comments.size(); ++k) {
    if (!in.comment_begins_line[k]) continue;
    const std::string& c = in.comments[k];
    const std::string want = "comment \"" + c_escaped(c) + "\": ";
    if (o == out.comments.size()) return want + "not in the output";
    std::string rest = c;
    for (bool first = true; first || !rest.empty(); first = false, ++o) {
      if (o == out.comments.size()) return want + "its end \"" + c_escaped(rest) + "\" is missing";
      std::string piece = out.comments[o];
      if (!first) {
        const std::string mark = c.rfind("%", 0) == 0 ? "%+" : "";
        if (piece.compare(0, mark.size(), mark) != 0 || piece.size() == mark.size())
          return want + "goes on as \"" + c_escaped(piece) + "\"";
        piece.erase(0, mark.size());
      }
      if (rest.compare(0, piece.size(), piece) != 0)
        return want + "the output holds \"" + c_escaped(out.comments[o]) + "\"";
      rest.erase(0, piece.size());
    }
  }
  if (o < out.comments.size())
    return "the output holds the comment \"" + c_escaped(out.comments[o]) + "\" more";
  return "";
}

// One run of ruvek over the program, with keep_comments the option
// --keep-comments, which keeps the comments that begin a line: they are
// comments to the scanner still, so the tokens stay the same.
verdict check(const temp_dir& dir, const std::vector<ps_piece>& pieces, bool keep_comments) {
  const std::string input = text_of(pieces);
  write_file(dir / "case.ps", input);
  std::remove((dir / "case.out").c_str());
  std::vector<std::string> args = {"case.ps", "case"};
  if (keep_comments) args.insert(args.begin(), "--keep-comments");
  const run_result run = run_ruvek(dir.path, args);
  verdict v;
  v.output = read_file(dir / "case.out");
  const bool broken = run.status == 1 &&
                      run.console.find("Unable to break input line") != std::string::npos;
  if (holds_unbreakable(pieces)) {
    if (!broken) {
      v.kind = "no break error";
      v.detail = "a name or number of 80 characters ends with status " +
                 std::to_string(run.status) + ", not the break error";
    }
    return v;
  }
  if (run.status != 0) {
    v.kind = broken ? "break error" : "status";
    v.detail = broken ? "the break error on text the rules can cut"
                      : "status " + std::to_string(run.status) + ", console: " +
                            c_escaped(run.console.substr(0, 400));
    return v;
  }
  if (std::string fault = records_fault(v.output); !fault.empty()) {
    v.kind = "records";
    v.detail = fault;
    return v;
  }
  const token_scan want = scan_postscript(input), got = scan_postscript(v.output);
  if (!got.error.empty()) {
    v.kind = "tokens";
    v.detail = "the output does not scan: " + got.error;
    return v;
  }
  if (!same_tokens(want.tokens, got.tokens, v.detail)) {
    v.kind = "tokens";
  } else if (keep_comments) {
    v.detail = kept_comments_fault(want, got);
    if (!v.detail.empty()) v.kind = "kept comments";
  }
  return v;
}

// Drops runs of pieces, halving the run's length, while the program still
// keeps the promise and fails the same way; at most budget runs of ruvek.
std::vector<ps_piece> shrink(const temp_dir& dir, std::vector<ps_piece> pieces,
                             bool keep_comments, const std::string& kind, int budget) {
  // Takes fewer in place of pieces when it keeps the promise and still
  // fails the same way.
  const auto taken = [&](std::vector<ps_piece>& fewer) {
    if (!keeps_the_promise(fewer)) return false;
    --budget;
    if (check(dir, fewer, keep_comments).kind != kind) return false;
    pieces = std::move(fewer);
    return true;
  };
  for (std::size_t chunk = pieces.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
    for (std::size_t at = 0; at + chunk <= pieces.size() && budget > 0;) {
      std::vector<ps_piece> fewer(pieces.begin(), pieces.begin() + static_cast<long>(at));
      fewer.insert(fewer.end(), pieces.begin() + static_cast<long>(at + chunk), pieces.end());
      if (!taken(fewer)) at += chunk;
    }
  }
  // Then the characters of each piece, the same way (the long names and
  // numbers stay whole: shortened they would fit a record).
  for (std::size_t p = 0; p < pieces.size() && budget > 0; ++p) {
    if (pieces[p].unbreakable || pieces[p].whole) continue;
    for (std::size_t chunk = pieces[p].text.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
      for (std::size_t at = 0; at + chunk <= pieces[p].text.size() && budget > 0;) {
        std::vector<ps_piece> fewer = pieces;
        fewer[p].text.erase(at, chunk);
        if (!taken(fewer)) at += chunk;
      }
    }
  }
  return pieces;
}

TEST(PostscriptProperty, RecordCheckFindsEachFault) {
  const std::string r79(79, 'x');
  EXPECT_EQ(records_fault(""), "");
  EXPECT_EQ(records_fault("a\r\n\r\n" + r79 + "\r\n"), "");
  EXPECT_EQ(records_fault("a\r\nb"), "record 2 has no line end");
  EXPECT_EQ(records_fault("a\r\nb\n"), "record 2 ends in a bare LF");
  EXPECT_EQ(records_fault("\n"), "record 1 ends in a bare LF");
  EXPECT_EQ(records_fault("a\rb\r\n"), "record 1 holds a CR");
  EXPECT_EQ(records_fault(r79 + "y\r\n"), "record 1 holds 80 characters: \"" + r79 + "y\"");
}

TEST(PostscriptProperty, KeptCommentCheckFindsEachFault) {
  const std::string in = "%a b\n%%T: x y\n1 %c\n%d";
  const struct {
    std::string out, fault;
  } cases[] = {
      {"%a b\r\n%%T: x y\r\n1\r\n%d\r\n", ""},
      {"%a\r\n% b\r\n%%T: x\r\n%%+ y\r\n1\r\n%d\r\n", ""},  // continued
      {"%a b\r\n%%T: x\r\n% y\r\n1\r\n%d\r\n", "comment \"%T: x y\": goes on as \" y\""},
      {"%a\r\n%%T: x y\r\n1\r\n%d\r\n", "comment \"a b\": the output holds \"%T: x y\""},
      {"%a b\r\n%%T: x y\r\n1\r\n", "comment \"d\": not in the output"},
      {"%a b\r\n%%T: x y\r\n1 %c\r\n%d\r\n", "comment \"d\": the output holds \"c\""},
      {"%a b\r\n%%T: x y\r\n1\r\n%d\r\n%e\r\n", "the output holds the comment \"e\" more"},
      {"%a b\r\n%%T: x y\r\n1\r\n%", "comment \"d\": its end \"d\" is missing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kept_comments_fault(scan_postscript(in), scan_postscript(c.out)), c.fault)
        << c_escaped(c.out);
}

// The smallest inputs of faults this test has found, kept as cases.
TEST(PostscriptProperty, FoundFaultsStayMended) {
  const char* const found[] = {
      // Hex data of 80 digits after a blank, after a lone CR: cut inside.
      " 617b2aa9aae6ddf399ac6bb67b7971975dc1f67f38c530c56a2ad9a96079e0f85e616d504e6d3847",
      "\r34c66f876b14731c2c418c24608dc076204b84f7826517cfe6fb45b2861aae75d08258a0516a5ef7",
      // Data lines that begin with % and run past a record: cut as data.
      "currentfile /ASCII85Decode filter flushfile\r\nLB\n%;S!1j/j!!\"tG4?JKpjj!i+!!(e'Y?u9eI!"
      "h&c*S0T\\fB3-fKLh:,!!!#l#W[Vg?K`*8$WE)(7gImDVJ\\VY]S~>",
      "currentfile /ASCII85Decode filter flushfile\r\n%0-A.!)%WHs)?*`rWV\\QEg<U(!!!#8/D;5CC)C."
      "8:,`\"1CB,P[kPUnQcBL7!!!!XooR-A_5G*L!!!!~>",
      // A lone CR between data lines and before the data: a line end there.
      "currentfile /ASCII85Decode filter flushfile\n%<rNWrC?ng!!\r%HiOa~>",
      "currentfile\r\n/ASCII85Decode filter\tflushfile\r%=~>",
      // A form feed ends a comment.
      "%\0149LCx4vT",
      "%1\014(\\409)",
  };
  temp_dir dir;
  for (const char* input : found)
    for (bool keep_comments : {false, true}) {
      const verdict v = check(dir, {ps_piece{input, false, true}}, keep_comments);
      EXPECT_EQ(v.kind, "") << v.detail << " in \"" << c_escaped(input) << "\"";
    }
}

TEST(PostscriptProperty, RecordsKeepTheTokensOfRandomPrograms) {
  const std::uint64_t iterations = env_number("RUVEK_PROPERTY_ITERATIONS", 300);
  const std::uint64_t seed = env_number("RUVEK_PROPERTY_SEED", 20261222);
  temp_dir dir;
  ASSERT_FALSE(dir.path.empty());
  int failures = 0, converted = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 3; ++i) {
    std::mt19937_64 rng(seed + i);
    const std::vector<ps_piece> pieces = random_postscript(rng);
    const token_scan input_scan = scan_postscript(text_of(pieces));
    ASSERT_TRUE(input_scan.error.empty()) << "the generator wrote a syntax error ("
                                          << input_scan.error << ") with seed " << seed + i;
    for (bool keep_comments : {false, true}) {
      const verdict v = check(dir, pieces, keep_comments);
      if (v.kind.empty()) {
        converted += !keep_comments && !holds_unbreakable(pieces);
        continue;
      }
      ++failures;
      const std::vector<ps_piece> small = shrink(dir, pieces, keep_comments, v.kind, 1000);
      const verdict s = check(dir, small, keep_comments);
      ADD_FAILURE() << v.kind << (keep_comments ? " with --keep-comments" : "") << " with seed "
                    << seed + i << " (" << text_of(pieces).size()
                    << " bytes; smallest failing input found: " << text_of(small).size()
                    << " bytes)\n  " << s.detail << "\n  input:  \"" << c_escaped(text_of(small))
                    << "\"\n  output: \"" << c_escaped(s.output.substr(0, 3000)) << "\"";
      break;
    }
  }
  std::printf("%d programs converted and checked\n", converted);
}

}  // namespace
