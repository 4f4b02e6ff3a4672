#include "scan/read_data_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct line_case {
  const char* line;
  bool reads;
};

const line_case line_cases[] = {
    // Read at once: the procedure is run by exec on the same line.
    {"{ currentfile 3 string readstring pop == } exec", true},
    {"{ currentfile 80 string readline pop (x) eq = } exec", true},
    {"  {currentfile buf readline} exec", true},
    // Read right there: the line begins with the operand.
    {"currentfile buf readstring", true},
    {"currentfile buf readline pop", true},
    // A procedure kept for later (gnuplot's image reader) reads elsewhere.
    {"/f { currentfile imagebuf readstring pop } def", false},
    {"  currentfile buf readstring pop", false},
    // Inside a comment, or an operand after it.
    {"% { currentfile 3 string readstring pop == } exec", false},
    {"x % currentfile buf readline exec", false},
    // The words in another order, or missing.
    {"{ readstring currentfile } exec", false},
    {"{ currentfile exec readline }", false},
    {"{ currentfile buf readhexstring pop } exec", false},
    {"currentfile /ASCII85Decode filter cvx exec", false},
    {"", false},
};

TEST(LineReadsData, JudgesEachLine) {
  for (const line_case& c : line_cases) {
    const std::string line = c.line;
    EXPECT_EQ(line_reads_data(line.data(), line.size()), c.reads) << line;
  }
}

// The finding of the one-character reader over text.
std::uint8_t by_bytes(const std::string& text) {
  read_data_watch w;
  std::uint8_t found = 0;
  for (unsigned char c : text) watch_read_byte(w, c, found);
  watch_read_byte(w, EOF, found);
  return found;
}

// The finding of the block reader over text given in pieces of piece bytes.
std::uint8_t by_runs(const std::string& text, std::size_t piece) {
  read_data_watch w;
  std::uint8_t found = 0;
  for (std::size_t at = 0; at < text.size(); at += piece)
    watch_read_bytes(w, text.data() + at, std::min(piece, text.size() - at), found);
  return found;
}

TEST(ReadDataWatch, BothReadersFindTheLineWhereverTheReadsEnd) {
  for (const line_case& c : line_cases) {
    for (const char* eol : {"\n", "\r", "\r\n"}) {
      for (const std::string& before : {std::string(), std::string("a b\nc\rd\r\n")}) {
        const std::string text = before + c.line + eol + "a\tb" + eol;
        const std::string name = std::string(c.line) + ", after " +
                                 std::to_string(before.size());
        EXPECT_EQ(by_bytes(text), c.reads) << name;
        // The last line unended, at the end of the input.
        EXPECT_EQ(by_bytes(before + c.line), c.reads) << name;
        for (std::size_t piece = 1; piece <= text.size(); ++piece) {
          EXPECT_EQ(by_runs(text, piece), c.reads) << name << ", pieces of " << piece;
          EXPECT_EQ(by_runs(before + c.line, piece), c.reads) << name << ", unended";
        }
      }
    }
  }
}

TEST(ReadDataWatch, ALongLineIsJudgedOnItsFirstBytesByBoth) {
  const std::string lead(read_data_keep - 20, ' ');
  const std::string early = "{ currentfile buf readline } exec";
  // The words begin within the bytes kept, but "exec" lies beyond them.
  const std::string cut = "{ currentfile buf readline }" + std::string(30, ' ') + "exec";
  const struct {
    std::string text;
    bool reads;
  } cases[] = {
      {std::string(read_data_keep - early.size(), ' ') + early + "\n", true},
      {lead + cut + "\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(by_bytes(c.text), c.reads) << c.text.size();
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{500}, c.text.size()})
      EXPECT_EQ(by_runs(c.text, piece), c.reads) << c.text.size() << " in pieces of " << piece;
  }
}

TEST(ReadDataWatch, EachLineIsJudgedOnItsOwn) {
  // The words spread over lines make no reading line.
  const std::string text = "{ currentfile\nbuf readstring\n} exec\ncurrentfile\rreadline\n";
  EXPECT_EQ(by_bytes(text), 0);
  for (std::size_t piece = 1; piece <= text.size(); ++piece)
    EXPECT_EQ(by_runs(text, piece), 0) << piece;
}

}  // namespace
