// The header lines copied in front of an encoding.
#include "encode/dsc_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pass whole as false when the text is only the beginning of a longer input; its last line may
// then be incomplete.
std::vector<std::string> header_of(const std::string& text, bool whole = true) {
  return dsc_header(reinterpret_cast<const unsigned char*>(text.data()), text.size(), whole);
}

}  // namespace

TEST(DscHeader, TheFirstLineAndTheCommentsAfterIt) {
  struct row {
    std::string label, text;
    std::vector<std::string> lines;
  };
  // Expected lines carry no line ends. A line that does not begin with % closes the header for
  // good, so %%More after the code and %%B after the empty line are both left out, though they
  // look like comments.
  const row rows[] = {
      {"up to %%EndComments", "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n",
       {"%!PS-Adobe-3.0", "%%Pages: 1", "%%EndComments"}},
      {"up to the first line of code", "%!PS\n%%Title: x\n% a note\n/a 1 def\n%%More\n",
       {"%!PS", "%%Title: x", "% a note"}},
      {"CR LF and lone CR", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 1 1\r%%X\r\ncode",
       {"%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0 0 1 1", "%%X"}},
      {"an empty line ends it", "%!PS\n%%A\n\n%%B\n", {"%!PS", "%%A"}},
      {"no %! first", "%%Title: x\n%!PS\n", {}},
      {"a lone %", "%\n%%A\n", {}},
      {"code first", "/a 1 def\n", {}},
      {"nothing", "", {}},
      {"a last line without its end", "%!PS\n%%EOF", {"%!PS", "%%EOF"}},
      {"tabs and bytes kept as they are", "%!PS\n%%Title:\tcaf\xe9\n",
       {"%!PS", "%%Title:\tcaf\xe9"}},
  };
  // These texts count as whole inputs, which is why %%EOF is kept without a line end.
  for (const row& r : rows) EXPECT_EQ(header_of(r.text), r.lines) << r.label;
}

TEST(DscHeader, ALineThatGoesOnPastTheBytesReadIsLeftOut) {
  // Only the first bytes of a longer input are looked at.
  EXPECT_EQ(header_of("%!PS\n%%Title: cut", false), (std::vector<std::string>{"%!PS"}));
  // A CR last may be the first half of a CR LF.
  EXPECT_EQ(header_of("%!PS\r", false), (std::vector<std::string>{}));
  // With the input known to end here no LF can follow, so the same bytes now give a finished line.
  EXPECT_EQ(header_of("%!PS\r", true), (std::vector<std::string>{"%!PS"}));
  // Both lines have their full CR LF, so they are kept even though more input may follow.
  EXPECT_EQ(header_of("%!PS\r\n%%A\r\n", false), (std::vector<std::string>{"%!PS", "%%A"}));
}
