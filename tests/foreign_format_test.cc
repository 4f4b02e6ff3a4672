// Inputs in another format (compressed, archived, PDF): told by their first
// bytes, and refused by the built ruvek unless an encoding is named.
#include "files/foreign_format.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "options/run_options.h"
#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

using namespace std::string_literals;

struct signed_file {
  std::string start;
  const char* format;
};

// The first bytes each tool writes, with a little after them.
const signed_file signed_files[] = {
    {"\x1F\x8B\x08\x08"s + "abcd", "gzip data"},
    {"BZh91AY&SY", "bzip2 data"},
    {"\xFD" "7zXZ\0\0\x04"s, "xz data"},
    {"\x28\xB5\x2F\xFD\x24\x04"s, "zstd data"},
    {"PK\x03\x04\x14\0"s, "zip data"},
    {"PK\x05\x06\0\0"s, "zip data"},
    {"%PDF-1.4\n%\xE2\xE3\n", "PDF"},
};

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(ForeignFormat, SignaturesAreToldByTheFirstBytes) {
  for (const signed_file& f : signed_files) {
    EXPECT_STREQ(foreign_format(f.start), f.format) << f.format;
    // Not one byte fewer.
    const std::string_view cut(f.start.data(), std::string_view(f.format) == "PDF" ? 4 : 1);
    EXPECT_EQ(foreign_format(cut), nullptr) << f.format;
    EXPECT_TRUE(may_begin_foreign(cut)) << f.format;
  }
  for (const char* start : {"%!PS-Adobe-3.0\n", "%PDF", "PK\x03", "BZ", "/BZh 1 def", "", "x",
                            "%%BoundingBox", "\x1F"})
    EXPECT_EQ(foreign_format(start), nullptr) << start;
  // More is waited for only while a signature may still follow.
  for (const char* start : {"s", "%!", "1 2 add", "BZx", "PK\x01"})
    EXPECT_FALSE(may_begin_foreign(start)) << start;
}

TEST(ForeignFormat, RefusedUnlessAnEncodingIsNamed) {
  EXPECT_TRUE(foreign_format_refused(encode_none));
  EXPECT_FALSE(foreign_format_refused(encode_ascii85));
  EXPECT_FALSE(foreign_format_refused(encode_flate));
}

// Each format given as a file, through a pipe or in a directory list: the
// run says what it is and writes nothing; with --encode its bytes are
// carried.
TEST(ForeignFormat, TheRunRefusesAFileInAnotherFormat) {
  for (const signed_file& f : signed_files) {
    SCOPED_TRACE(f.format);
    temp_dir dir;
    write_file(dir / "chart.ps", f.start + std::string(200, 'z'));
    const std::string said = std::string("chart.ps is ") + f.format + ", not PostScript";
    run_result r = run_ruvek(dir.path, {"chart.ps"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("\a\n" + said + "\n\n"), std::string::npos) << r.console;
    EXPECT_FALSE(exists(dir / "chart.out"));
    // Quiet, its one line.
    const command_result q = run_command(
        {"sh", "-c", "cd \"$0\" && \"$1\" -q chart.ps", dir.path, RUVEK_BINARY}, 30);
    EXPECT_EQ(q.status, 1);
    EXPECT_EQ(q.output, "ruvek: chart.ps: is " + std::string(f.format) + ", not PostScript\n");
    // Through a pipe, and as a listed file, which stops the run there.
    const command_result piped = run_command(
        {"sh", "-c", "cd \"$0\" && cat chart.ps | \"$1\" -q - piped", dir.path, RUVEK_BINARY}, 30);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.output, "ruvek: -: is " + std::string(f.format) + ", not PostScript\n");
    EXPECT_FALSE(exists(dir / "piped.out"));
    write_file(dir / "list.dat", "DIRECTORY\nchart\n");
    r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(said), std::string::npos);
    EXPECT_FALSE(exists(dir / "chart.out"));
    // Named encodings carry any bytes.
    for (const char* form : {"ascii85", "flate"}) {
      r = run_ruvek(dir.path, {"--encode", form, "chart.ps", "enc"});
      EXPECT_EQ(r.status, 0) << form << r.console;
      EXPECT_TRUE(exists(dir / "enc.out")) << form;
      r = run_ruvek(dir.path, {"--decode", "enc.out", "back"});
      EXPECT_EQ(r.status, 0) << form;
      EXPECT_EQ(read_file(dir / "back"), read_file(dir / "chart.ps")) << form;
      std::remove((dir / "enc.out").c_str());
    }
  }
}
