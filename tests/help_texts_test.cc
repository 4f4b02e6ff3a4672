#include "help/help_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace {

// Objects at namespace scope are initialised in the order they are defined here, so these strings
// must stay above `E` and `layout`, which are built from them.
const std::string rule(76, '-');
const std::string indent8(8, ' ');
const std::string indent13(13, ' ');

// One entry of the help text's layout: a line given exactly, or a free
// paragraph of `count` lines whose first line starts with `first` and the
// others with `rest`.
struct layout_entry {
  std::string exact;
  int count = 0;
  std::string first;
  std::string rest = indent8;
};

layout_entry line(const std::string& text) { return {text, 0, ""}; }
layout_entry para(int count, const std::string& first = indent8) {
  return {"", count, first};
}
// A list item: "* " after 8 blanks, its other lines indented 10.
layout_entry item(int count) { return {"", count, indent8 + "* ", std::string(10, ' ')}; }
const layout_entry E = line("");

const std::vector<layout_entry> layout = {
    line(rule), line(std::string(24, ' ') + "Ruvek  2.73  Apr 11 1991"),
    line(rule), E,
    para(3, "Ruvek:  "), E,
    line("Ruvek performs the following actions:"), E,
    item(5), E,  // records and cuts
    item(2), E,  // comments
    item(2), E,  // lone carriage returns
    item(2), E,  // tabs
    item(2), E,  // line ends
    line("Ruvek will operate on a list of files as well as on a single specified file."), E,
    line(rule), E,
    line("To write this text to a file named \"help\", type \"ruvek ??\"."), E,
    line(rule), E,
    line("WARNING:  If an output file already exists, it will be overwritten!"), E,
    line("Single File Use:"), E,
    line(indent8 + "For a single input file, type either"), E,
    line(indent13 + "ruvek  infile[.ps]  [outfile[.out]]"),
    line(indent8 + "or"),
    line(indent13 + "ruvek  infile[.ps]  [.out]"), E,
    para(5), E,
    line(indent8 + "For example,"), E,
    line(indent13 + "ruvek  stuff  .foo"), E,
    para(2), E,
    line(indent13 + "ruvek  stuff.eps"), E,
    para(2), E,
    para(4), E,  // the last dot
    para(3), E,  // the name -
    para(3), E,  // an output that is a folder or a device
    para(3), E,  // short files and other formats
    para(3), E,  // a console in a file
    line(rule), E,
    line("Directory File Use:"), E,
    line(indent8 + "For a directory of input files, type"), E,
    line(indent13 + "ruvek  dirfile  [.out]"),
    line(indent8 + "or"),
    line(indent13 + "ruvek  dirfile  [.ps .out]"), E,
    para(5), E,
    para(3), E,
    line(indent13 + "dir  *.ps  >  tmp.dat"),
    line(indent8 + "or"),
    line(indent13 + "dir  *.ps  |  sort  >  tmp.dat"), E,
    para(1), E,
    para(6), E,
    line(indent13 + "dir  *.eps  >  tmp.dat"), E,
    line(indent13 + "ruvek  tmp.dat  .eps  .foo"), E,
    para(2), E,
    para(2), E,  // a list run that stops
    line(rule), E,
    line("Options:"), E,
    para(3), E,
    // One item for each option, in the order of --help.
    item(1), E, item(1), E, item(2), E, item(2), E, item(4), E,
    item(4), E, item(4), E, item(10), E, item(3), E, item(1), E,
    line(indent8 + "For example,"), E,
    line(indent13 + "ruvek  -q  --each  -j 4  *.ps"), E,
    para(3), E, E,
    line(std::string(15, ' ') + "*  *  *  *  *  End of Help  *  *  *  *  *"),
};

TEST(HelpText, IsPrintableTextOfShortLinesEndedByLineFeeds) {
  const std::string text = help_text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  for (unsigned char c : text)
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c);
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_LE(lines[i].size(), 76u) << "line " << i;
  EXPECT_NE(lines.size() % 24, 0u) << lines.size() << " lines";
}

TEST(HelpText, FollowsTheLayoutLineByLine) {
  const std::vector<std::string> lines = lines_of(help_text);
  std::size_t at = 0;
  for (std::size_t e = 0; e < layout.size(); ++e) {
    const layout_entry& entry = layout[e];
    if (entry.count == 0) {
      ASSERT_LT(at, lines.size()) << "entry " << e;
      EXPECT_EQ(lines[at], entry.exact) << "line " << at;
      ++at;
      continue;
    }
    for (int k = 0; k < entry.count; ++k, ++at) {
      ASSERT_LT(at, lines.size()) << "entry " << e;
      const std::string& prefix = k == 0 ? entry.first : entry.rest;
      const std::string& l = lines[at];
      EXPECT_EQ(l.substr(0, prefix.size()), prefix) << "line " << at;
      ASSERT_GT(l.size(), prefix.size()) << "line " << at;
      EXPECT_NE(l[prefix.size()], ' ') << "line " << at;
    }
  }
  EXPECT_EQ(at, lines.size());
}

// The command forms, and a last line that points to the options.
TEST(UsageText, HoldsTheCommandFormsAndWhereTheOptionsAre) {
  EXPECT_EQ(std::strlen(usage_text), 237u);
  EXPECT_EQ(lines_of(usage_text),
            (std::vector<std::string>{
                "", "", "Help:  ruvek  ?",
                "Write help to a file named \"help\":  ruvek ??", "",
                "Use:   ruvek  infile[.ps]  [outfile[.out]]",
                "       ruvek  infile[.ps]  [.out]",
                "       ruvek  dirfile      [.out]",
                "       ruvek  dirfile      [.ps  .out]",
                "Options:  ruvek --help"}));
}

}  // namespace
