/*
 * Table-driven checks of how a file name is cut into base and extension, and of which words count
 * as an extension.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, SplitAtTheFirstDotOfTheLastComponent) {
  struct row {
    std::string name, base, ext;
  };
  const row rows[] = {
      {"stuff", "stuff", ""},
      {"stuff.ps", "stuff", ".ps"},
      {"x.y.z", "x", ".y.z"},
      {".foo", "", ".foo"},
      {".", "", "."},
      {"stuff.", "stuff", "."},
      {"", "", ""},
      {"./stuff.ps", "./stuff", ".ps"},
      {"../v1.2/chart", "../v1.2/chart", ""},
      {"../v1.2/chart.eps.gz", "../v1.2/chart", ".eps.gz"},
      {"sub/.foo", "sub/", ".foo"},
      {"dir.d/", "dir.d/", ""},
      {"/abs/x.y", "/abs/x", ".y"},
  };
  for (const row& r : rows) {
    // Both outputs start as "old", so a row expecting an empty part fails if split_name leaves
    // that string unwritten.
    std::string base = "old", ext = "old";
    split_name(r.name, base, ext);
    EXPECT_EQ(base, r.base) << r.name;
    EXPECT_EQ(ext, r.ext) << r.name;
  }
}

TEST(FileNames, AnExtensionBeginsWithADotAndNamesNoDirectory) {
  for (const char* word : {".out", ".", "..", ".y.z"})
    EXPECT_TRUE(is_extension(word)) << word;
  // "./.foo" and "../x" begin with a dot but are refused for their slash.
  for (const char* word : {"out", "", "x.out", "./out", "../x", "./.foo"})
    EXPECT_FALSE(is_extension(word)) << word;
}
