// Encoded files drawn by Ghostscript: every page the same as the original's,
// pixel for pixel, for the bundled example, a program that reads binary
// data from its own file, and an EPS file drawn to its bounding box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// The page images of one rendering, in page order.
std::vector<std::string> render(const std::string& file, const std::string& stem,
                                const std::vector<std::string>& options, std::string& log) {
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                   "-sDEVICE=png16m", "-r50"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("-sOutputFile=" + stem + "-%04d.png");
  argv.push_back(file);
  const command_result r = run_command(argv, 120);
  log = r.output;
  std::vector<std::string> pages;
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", page);
    if (!fs::exists(stem + name)) break;
    pages.push_back(read_file(stem + name));
  }
  return pages;
}

// A gray image of 64 by 64 samples read as binary bytes from the file by
// byte count, every byte value among them, a CR LF and a lone CR too.
std::string binary_image() {
  std::string samples;
  for (int i = 0; i < 64 * 64; ++i) samples += static_cast<char>((i * 7 + i / 64) & 0xFF);
  samples[100] = '\r';
  samples[101] = '\n';
  samples[300] = '\r';
  return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n"
         "/s 4096 string def currentfile s readstring\n" +
         samples +
         " pop\n72 72 translate 288 288 scale\n64 64 8 [64 0 0 -64 0 64] { s } image\n"
         "% a comment the program does not read\nshowpage\n%%EOF\n";
}

const std::string eps =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 120 90\n%%EndComments\n"
    "0.2 0.4 0.8 setrgbcolor 10 10 100 70 rectfill\n"
    "/Helvetica findfont 20 scalefont setfont 1 setgray 25 38 moveto (EPS) show\n"
    "%%Trailer\n%%EOF\n";

}  // namespace

TEST(EncodeRendering, EncodedFilesDrawAsTheirOriginals) {
  if (find_program("gs").empty()) GTEST_SKIP() << "Ghostscript is not installed";
  temp_dir dir;
  struct sample {
    std::string name, bytes;
    std::vector<std::string> gs_options;
  };
  std::string crlf_eps;
  for (char c : eps) crlf_eps += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const sample samples[] = {
      {"chart.ps", read_file(std::string(RUVEK_SOURCE_DIR) + "/examples/chart.ps"), {}},
      {"binary.ps", binary_image(), {}},
      {"figure.eps", eps, {"-dEPSCrop"}},
      {"crlf.eps", crlf_eps, {"-dEPSCrop"}},
  };
  for (const sample& s : samples) {
    SCOPED_TRACE(s.name);
    write_file(dir / s.name, s.bytes);
    std::string log;
    const std::vector<std::string> original =
        render(dir / s.name, dir / "original", s.gs_options, log);
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(log, "");
    for (const char* method : {"ascii85", "flate"}) {
      SCOPED_TRACE(method);
      const run_result r = run_ruvek(dir.path, {"--encode", method, s.name, "encoded.ps"});
      ASSERT_EQ(r.status, 0) << r.console;
      const std::vector<std::string> encoded =
          render(dir / "encoded.ps", dir / method, s.gs_options, log);
      EXPECT_EQ(log, "");
      EXPECT_TRUE(encoded == original) << encoded.size() << " pages against " << original.size();
    }
  }
  // The text conversion of the binary image does not draw the same: the
  // test would see it. By default it is carried whole, and draws the same.
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "none", "binary.ps", "converted.ps"}).status, 0);
  ASSERT_EQ(run_ruvek(dir.path, {"binary.ps", "auto.ps"}).status, 0);
  std::string log;
  const std::vector<std::string> binary = render(dir / "binary.ps", dir / "again", {}, log);
  EXPECT_FALSE(render(dir / "converted.ps", dir / "converted", {}, log) == binary);
  EXPECT_TRUE(render(dir / "auto.ps", dir / "auto", {}, log) == binary);
}
