#include "files/list_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using pair_list = std::vector<std::pair<std::string, std::string>>;

pair_list read_all(const std::string& bytes, const std::string& ext) {
  dir_list list{bytes, 0};
  pair_list entries;
  list_entry e;
  while (read_list_entry(list, ext, e)) entries.push_back({e.name, e.base});
  // Once at the end, the list stays there.
  EXPECT_FALSE(read_list_entry(list, ext, e));
  return entries;
}

}  // namespace

TEST(ListEntries, ReadsEntriesLineByLine) {
  struct row {
    std::string bytes;
    pair_list entries;  // name, base
  };
  const row rows[] = {
      {"", {}},
      {"  \r\n\r\n\t", {}},
      {"alpha\r\nBeta\r\n", {{"alpha.ps", "alpha"}, {"beta.ps", "beta"}}},
      {"gamma.eps\r\nDELTA.Eps and more\r\n",
       {{"gamma.eps", "gamma"}, {"delta.eps", "delta"}}},
      {"my-file\r\n  x$y_1.Z.q\r\n", {{"my.ps", "my"}, {"x$y_1.z.q", "x$y_1"}}},
      {"CHART    PS      1234   3-04-91  10:22a\r\n", {{"chart.ps", "chart"}}},
      {".            <DIR>      3-04-91\r\n..           <DIR>\r\n",
       {{".", ""}, {"..", ""}}},
      // Volume lines and count lines, in this letter case only.
      {" Volume in drive C is DISK1\r\nalpha\r\n"
       "        2 File(s)   1234567 bytes free\r\n    1234 File(s)\r\n",
       {{"alpha.ps", "alpha"}}},
      {"volume\r\n3 file(s)\r\n Directory of  C:\\\r\n",
       {{"volume.ps", "volume"}, {"3.ps", "3"}, {"directory.ps", "directory"}}},
      // Lines ending in LF alone, and words that end at the line end.
      {"alpha\nBeta\ngamma x\ndelta",
       {{"alpha.ps", "alpha"}, {"beta.ps", "beta"}, {"gamma.ps", "gamma"},
        {"delta.ps", "delta"}}},
      {"Volume\nalpha\n  2 File(s)\nbeta\n 2 File(s)\r\ngamma\r\n",
       {{"alpha.ps", "alpha"}, {"beta.ps", "beta"}, {"gamma.ps", "gamma"}}},
      // Names that begin with a digit, alone on their lines or not.
      {"2001\r\nalpha\r\n2002  \r\nbeta\n2003\ngamma\n2004\t\ndelta\n2005",
       {{"2001.ps", "2001"}, {"alpha.ps", "alpha"}, {"2002.ps", "2002"},
        {"beta.ps", "beta"}, {"2003.ps", "2003"}, {"gamma.ps", "gamma"},
        {"2004.ps", "2004"}, {"delta.ps", "delta"}, {"2005.ps", "2005"}}},
      {"2001     PS      99   3-04-91\r\nalpha\r\n2002 x\n4 File(s)",
       {{"2001.ps", "2001"}, {"alpha.ps", "alpha"}, {"2002.ps", "2002"}}},
      // No entry names a path outside the folder: a first character that is
      // not a name character is not part of the name, and a line with no
      // name characters there names nothing.
      {"/etc/x\r\n/ruvekrt/whatever\r\n~/y\r\n",
       {{"etc.ps", "etc"}, {"ruvekrt.ps", "ruvekrt"}}},
      {"-\r\n//x\r\n\\\\server\\a\r\n-Volume x\r\n../up\r\nz",
       {{"..", ""}, {"z.ps", "z"}}},
      {"-2 File(s)\r\n-3 x\r\n\xc3\xa9t\xc3\xa9\r\n",
       {{"3.ps", "3"}}},
      // A binary list: NUL and 0xFF bytes are no name characters.
      {std::string("\0a\xff\r\nb\0c\r\n", 10), {{"a.ps", "a"}, {"b.ps", "b"}}},
  };
  for (const row& r : rows) EXPECT_EQ(read_all(r.bytes, ".PS"), r.entries) << r.bytes;
}

TEST(ListEntries, TheWordAsWrittenIsKeptBesideTheLowerCasedName) {
  dir_list list{"Chart\r\nFLOW.Eps\r\n.x\r\n", 0};
  list_entry e;
  ASSERT_TRUE(read_list_entry(list, ".PS", e));
  EXPECT_EQ(e.name, "chart.ps");
  EXPECT_EQ(e.written, "Chart.PS");
  EXPECT_EQ(e.base, "chart");
  ASSERT_TRUE(read_list_entry(list, ".PS", e));
  EXPECT_EQ(e.name, "flow.eps");
  EXPECT_EQ(e.written, "FLOW.Eps");
  ASSERT_TRUE(read_list_entry(list, ".PS", e));
  EXPECT_EQ(e.name, ".x");
  EXPECT_EQ(e.base, "");
  EXPECT_FALSE(read_list_entry(list, ".PS", e));
  EXPECT_EQ(list.at, list.text.size());
}
