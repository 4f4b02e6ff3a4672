#include "files/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"

namespace {

struct taken {
  int result, keep_comments, first_word;
  std::string console;
};

taken take(std::vector<std::string> words) {
  words.insert(words.begin(), "ruvek");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  console_capture console;
  run_options options;
  int first = -1;
  int result = take_options(static_cast<int>(argv.size()), argv.data(), options, first);
  return {result, options.keep_comments, first, console.text()};
}

}  // namespace

TEST(RunOptions, OptionsComeBeforeTheNames) {
  struct row {
    std::vector<std::string> words;
    int keep_comments, first_word;
  };
  const row rows[] = {
      {{}, 0, 1},
      {{"stuff"}, 0, 1},
      {{"--keep-comments", "stuff"}, 1, 2},
      {{"--keep-comments", "--keep-comments"}, 1, 3},
      {{"stuff", "--keep-comments"}, 0, 1},   // after a name: a name
      {{"--", "--keep-comments"}, 0, 2},      // "--" ends the options
      {{"-keep-comments"}, 0, 1},             // one dash: a name
      {{"--keep-comments", "?"}, 1, 2},
  };
  for (const row& r : rows) {
    taken t = take(r.words);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.keep_comments, r.keep_comments);
    EXPECT_EQ(t.first_word, r.first_word);
    EXPECT_EQ(t.console, "");
  }
}

TEST(RunOptions, AnUnknownOptionIsReported) {
  taken t = take({"--keep", "stuff"});
  EXPECT_EQ(t.result, 0);
  EXPECT_EQ(t.console, "\a\nUnknown option --keep\n");
}
