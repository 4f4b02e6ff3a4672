/*
 * Checks the split of a name into base and extension, and the test of whether a word is itself an
 * extension.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, SplitAtTheLastDotOfTheLastComponent) {
  struct row {
    std::string name, base, ext;
  };
  // Base and ext joined give the name back in each row. A dot before the last slash doesn't count,
  // so ../v1.2/chart has an empty ext.
  const row rows[] = {
      {"stuff", "stuff", ""},
      {"stuff.ps", "stuff", ".ps"},
      {"x.y.z", "x.y", ".z"},
      // Names that differ before their last dot keep apart.
      {"my.chart.ps", "my.chart", ".ps"},
      {"my.graph.ps", "my.graph", ".ps"},
      {"a..ps", "a.", ".ps"},
      {".y.z", ".y", ".z"},
      {"..", ".", "."},
      {".foo", "", ".foo"},
      {".", "", "."},
      {"stuff.", "stuff", "."},
      {"", "", ""},
      {"./stuff.ps", "./stuff", ".ps"},
      {"../v1.2/chart", "../v1.2/chart", ""},
      {"../v1.2/chart.eps.gz", "../v1.2/chart.eps", ".gz"},
      {"v1.2/my.chart", "v1.2/my", ".chart"},
      {"v1.2/", "v1.2/", ""},
      {"sub/.foo", "sub/", ".foo"},
      {"dir.d/", "dir.d/", ""},
      {"/abs/x.y", "/abs/x", ".y"},
  };
  for (const row& r : rows) {
    // Old values show up a split that leaves an output unset: for stuff, ext must become empty.
    std::string base = "old", ext = "old";
    split_name(r.name, base, ext);
    EXPECT_EQ(base, r.base) << r.name;
    EXPECT_EQ(ext, r.ext) << r.name;
  }
}

TEST(FileNames, AnExtensionBeginsWithADotAndNamesNoDirectory) {
  for (const char* word : {".out", ".", "..", ".y.z"})
    EXPECT_TRUE(is_extension(word)) << word;
  // A leading dot is not enough: ./out has one, but its slash rules it out.
  for (const char* word : {"out", "", "x.out", "./out", "../x", "./.foo"})
    EXPECT_FALSE(is_extension(word)) << word;
}
