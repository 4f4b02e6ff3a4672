// The trailer lines copied after an encoding, from the input's last bytes.
#include "encode/dsc_trailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The trailer of text fed to the window in pieces of piece bytes.
std::vector<std::string> trailer_of(const std::string& text, std::size_t piece = 1 << 20) {
  tail_window t;
  for (std::size_t at = 0; at < text.size(); at += piece)
    tail_put(t, reinterpret_cast<const unsigned char*>(text.data()) + at,
             std::min(piece, text.size() - at));
  return dsc_trailer(t);
}

}  // namespace

TEST(DscTrailer, TheDscCommentsFromTheLastTrailerOn) {
  struct row {
    std::string label, text;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"a trailer", "%!PS\nshowpage\n%%Trailer\nend\n%%BoundingBox: 0 0 9 9\n%%Pages: 1\n%%EOF\n",
       {"%%Trailer", "%%BoundingBox: 0 0 9 9", "%%Pages: 1", "%%EOF"}},
      {"the last of several", "%%Trailer\n%%Pages: 2\n%%Trailer\n%%Pages: 3\n",
       {"%%Trailer", "%%Pages: 3"}},
      {"CR LF, a lone CR, no last line end", "%%Trailer\r\n% plain\r%%EOF",
       {"%%Trailer", "%%EOF"}},
      {"none, but %%EOF at the end", "%!PS\n%%Pages: 1\n%%EOF\n\n", {"%%EOF"}},
      {"none, %%EOF before the end", "%!PS\n%%EOF\nshowpage\n", {}},
      {"none", "%!PS\n%%Pages: 1\nshowpage\n", {}},
      {"not at a line start", "x %%Trailer\n%%Pages: 1\n", {}},
      {"a longer word", "%%TrailerX\n%%Pages: 1\n", {}},
      {"words after it", "%%Trailer   \n%%EOF\n", {"%%Trailer   ", "%%EOF"}},
  };
  for (const row& r : rows)
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20})
      EXPECT_EQ(trailer_of(r.text, piece), r.lines) << r.label << " " << piece;
}

TEST(DscTrailer, OnlyTheLastBytesAreLookedAt) {
  const std::string trailer = "%%Trailer\n%%Pages: 1\n%%EOF\n";
  const std::string code = "0 0 moveto\n";
  std::string body;
  while (body.size() < 3 * tail_size) body += code;
  for (std::size_t piece : {std::size_t{1000}, tail_size - 1, tail_size + 1, 3 * tail_size})
    EXPECT_EQ(trailer_of(body + trailer, piece),
              (std::vector<std::string>{"%%Trailer", "%%Pages: 1", "%%EOF"}))
        << piece;
  // A trailer that begins further back than the window is not found; one
  // whose line begins right at the window's edge is.
  std::string far = trailer.substr(0, 10) + std::string(tail_size, 'x') + "\n%%EOF\n";
  EXPECT_EQ(trailer_of(far, 4096), (std::vector<std::string>{"%%EOF"}));
  std::string edge = "xx\n" + std::string("%%Trailer\n") + std::string(tail_size - 17, ' ') + "\n%%EOF\n";
  ASSERT_EQ(edge.size(), tail_size + 3);
  EXPECT_EQ(trailer_of(edge, 5), (std::vector<std::string>{"%%Trailer", "%%EOF"}));
}
