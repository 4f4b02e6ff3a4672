// The encodings table: every row's word taken by the option reader, in
// both spellings; each loader line made of its row's filters; the width
// bound from the loaders' longest word.
#include "options/encodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/run_options.h"

namespace {

// The option reader's form for the words, or -1 when it refuses them.
int form_taken(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  run_options options;
  options.encode = -1;
  std::string refused;
  int at = 0;
  const int r = take_option(static_cast<int>(argv.size()), argv.data(), at, options, refused);
  EXPECT_EQ(at, static_cast<int>(argv.size()));
  return r == option_taken ? options.encode : -1;
}

}  // namespace

TEST(Encodings, EveryRowsWordIsTakenForItsForm) {
  for (const encoding_row& row : encodings) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(form_taken({"--encode", row.word}), row.form);
    EXPECT_EQ(form_taken({std::string("--encode=") + row.word}), row.form);
    EXPECT_EQ(encoding_named(row.word), &row);
    EXPECT_EQ(&encoding_of(row.form), &row);
  }
  EXPECT_EQ(encoding_named("ASCII85"), nullptr);
  EXPECT_EQ(encoding_named(""), nullptr);
  EXPECT_EQ(form_taken({"--encode", "zip"}), -1);
}

TEST(Encodings, TheRefusalNamesEveryWord) {
  EXPECT_EQ(encoding_words(), "auto, none, ascii85 or flate");
  std::string word = "--encode=lzw";
  char* argv[] = {word.data()};
  run_options options;
  std::string refused;
  int at = 0;
  EXPECT_EQ(take_option(1, argv, at, options, refused), option_refused);
  EXPECT_EQ(refused, "Encoding must be " + encoding_words() + ": --encode=lzw");
}

TEST(Encodings, ALoaderRunsTheDataThroughItsFilters) {
  for (const encoding_row& row : encodings) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.loader != nullptr, encodes_every_file(row.form));
    if (!row.loader) {
      EXPECT_EQ(row.filter_count, 0u);
      continue;
    }
    std::string line = "currentfile";
    for (std::size_t i = 0; i < row.filter_count; ++i)
      line += std::string(" ") + filter_name(row.filters[i]) + " filter";
    EXPECT_EQ(row.loader, line + " cvx exec");
    // ASCII85 is what every carried file's records hold.
    ASSERT_GE(row.filter_count, 1u);
    EXPECT_EQ(row.filters[0], data_filter::ascii85);
  }
  EXPECT_TRUE(has_filter(encoding_of(encode_flate), data_filter::flate));
  EXPECT_FALSE(has_filter(encoding_of(encode_ascii85), data_filter::flate));
}

TEST(Encodings, TheNarrowestEncodedRecordHoldsTheLongestLoaderWord) {
  EXPECT_EQ(longest_loader_word(), std::string("/ASCII85Decode").size());
  EXPECT_EQ(min_encode_width, 14);
}
