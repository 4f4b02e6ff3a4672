// --encode auto, the default, end to end: a file whose text records would
// not draw the same is carried whole, from a file, a pipe, into a file or
// standard output, file by file in a directory run, --each and --jobs; a
// text file converts exactly as with --encode none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

// The sorts of file the default tells apart, and the note each gets.
struct sample {
  const char* name;
  std::string bytes;
  const char* reason;  // nullptr: stays text
};

const std::vector<sample>& samples() {
  static const std::vector<sample> all = {
      {"text", "%!PS\n/a 1 def % a comment\n(a string) pop\nshowpage\n", nullptr},
      {"binary", "%!PS\n/d 4 string def\ncurrentfile d readstring\n\x89PN\x01\npop showpage\n",
       "binary bytes"},
      {"stream", "%!PS\n<</Length 4>>stream\nab\ncendstream\nshowpage\n",
       "a stream read by byte count"},
      {"break", "%!PS\n" + std::string(100, '\x01') + "\nshowpage\n",
       "binary data that cannot be cut into records"},
  };
  return all;
}

std::string note_of(const sample& s) {
  return std::string("Note: ") + s.name + ".ps holds " + s.reason +
         ": carried whole as ASCII85 data.\n";
}

// Runs a shell line in dir, $R the binary, standard error to the file err.
command_result shell_in(const temp_dir& dir, const std::string& line,
                        const std::string& stdout_path = "") {
  return run_command({"sh", "-c", "cd \"$0\" && R=\"$1\" && export LC_ALL=C && " + line +
                                      " 2>err",
                      dir.path, RUVEK_BINARY},
                     60, "", stdout_path);
}

// What --decode gives back of the encoded file at path ("" when refused).
std::string decoded(const temp_dir& dir, const std::string& path) {
  if (run_ruvek(dir.path, {"--decode", path, "decoded.bin"}).status != 0) return "";
  return read_file(dir / "decoded.bin");
}

}  // namespace

TEST(CarryWhole, EachSortOfFileFromAFileIntoAFile) {
  for (const sample& s : samples()) {
    SCOPED_TRACE(s.name);
    temp_dir dir;
    write_file(dir / (std::string(s.name) + ".ps"), s.bytes);
    const run_result text = run_ruvek(dir.path, {"--encode", "none", s.name, "auto.out"});
    const std::string text_out = read_file(dir / "auto.out");
    const run_result got = run_ruvek(dir.path, {s.name, "auto.out"});
    const run_result quiet = run_ruvek(dir.path, {"-q", s.name, "quiet.out"});
    if (!s.reason) {
      // Byte for byte, console and all, as --encode none.
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.console, text.console);
      EXPECT_EQ(read_file(dir / "auto.out"), text_out);
      EXPECT_EQ(quiet.console, "");
      continue;
    }
    EXPECT_EQ(got.status, 0) << got.console;
    // The note right after the closing line, and nothing after it.
    ASSERT_GE(got.console.size(), std::string(note_of(s)).size());
    EXPECT_EQ(got.console.substr(got.console.size() - note_of(s).size()), note_of(s))
        << got.console;
    EXPECT_EQ(got.console.find("Warning"), std::string::npos);
    EXPECT_EQ(decoded(dir, "auto.out"), s.bytes);
    // As --encode ascii85 writes it.
    ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", s.name, "whole.out"}).status, 0);
    EXPECT_EQ(read_file(dir / "auto.out"), read_file(dir / "whole.out"));
    EXPECT_EQ(read_file(dir / "quiet.out"), read_file(dir / "whole.out"));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.console, "");
  }
}

TEST(CarryWhole, FromAPipeAndToStandardOutput) {
  // A pipe is spooled while it is read, standard output held until the
  // file is decided: the same bytes as from a file into a file.
  const char* lines[] = {
      "cat NAME.ps | \"$R\" - piped >/dev/null && cat piped.out",
      "\"$R\" NAME -",
      "cat NAME.ps | \"$R\" - -",
      "cat NAME.ps | \"$R\" -q - -",
  };
  for (const sample& s : samples()) {
    temp_dir dir;
    write_file(dir / (std::string(s.name) + ".ps"), s.bytes);
    ASSERT_EQ(run_ruvek(dir.path, {s.name, "want.out"}).status, 0) << s.name;
    const std::string want = read_file(dir / "want.out");
    for (std::string line : lines) {
      line.replace(line.find("NAME"), 4, s.name);
      SCOPED_TRACE(std::string(s.name) + ": " + line);
      const command_result got = shell_in(dir, line, dir / "stdout");
      EXPECT_EQ(got.status, 0);
      EXPECT_TRUE(read_file(dir / "stdout") == want);
      const std::string err = read_file(dir / "err");
      const bool quiet = line.find("-q") != std::string::npos;
      const bool named_input = line.find("cat ") != 0;
      if (s.reason && quiet) {
        EXPECT_EQ(err, std::string("ruvek: ") + (named_input ? s.name + std::string(".ps") : "-") +
                           ": note: holds " + s.reason + ": carried whole as ASCII85 data\n");
      } else if (s.reason && line.find("piped") == std::string::npos) {
        EXPECT_NE(err.find(std::string(" holds ") + s.reason + ": carried whole"),
                  std::string::npos)
            << err;
      }
    }
  }
}

TEST(CarryWhole, ADirectoryRunEachAndJobsDecideFileByFile) {
  temp_dir dir;
  std::string list = "DIRECTORY\n";
  std::vector<std::string> names;
  for (const sample& s : samples()) {
    write_file(dir / (std::string(s.name) + ".ps"), s.bytes);
    list += std::string(s.name) + "\n";
    names.push_back(s.name);
  }
  write_file(dir / "list.dat", list);
  std::vector<std::string> each = {"--each"};
  each.insert(each.end(), names.begin(), names.end());
  const std::vector<std::vector<std::string>> runs = {
      {"list.dat"}, {"--jobs", "3", "list.dat"}, each, {"--jobs", "2", "--each", "text", "binary", "stream", "break"}};
  for (const std::vector<std::string>& args : runs) {
    std::string words;
    for (const std::string& w : args) words += w + " ";
    SCOPED_TRACE(words);
    const run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 0) << got.console;
    for (const sample& s : samples()) {
      const std::string out = read_file(dir / (std::string(s.name) + ".out"));
      if (s.reason) {
        EXPECT_NE(got.console.find(note_of(s)), std::string::npos) << s.name;
        EXPECT_EQ(decoded(dir, std::string(s.name) + ".out"), s.bytes) << s.name;
      } else {
        ASSERT_EQ(run_ruvek(dir.path, {"--encode", "none", s.name, "text.out"}).status, 0);
        EXPECT_EQ(out, read_file(dir / "text.out"));
      }
    }
  }
}

TEST(CarryWhole, NoneKeepsTheTextAndItsWarningAndANarrowWidthCannotCarry) {
  const sample& binary = samples()[1];
  temp_dir dir;
  write_file(dir / "binary.ps", binary.bytes);
  const std::string warning =
      "Warning: binary.ps holds binary bytes; its output will not draw the same. --encode "
      "ascii85 carries it whole.\n";
  // A width under 14 cannot hold the loader: auto converts as none does.
  const std::vector<std::vector<std::string>> runs = {
      {"--encode", "none", "binary"}, {"--width", "13", "binary"}};
  for (const std::vector<std::string>& args : runs) {
    const run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 0) << args[0];
    EXPECT_NE(got.console.find(warning), std::string::npos) << args[0] << got.console;
    EXPECT_EQ(got.console.find("carried whole"), std::string::npos) << args[0];
    EXPECT_NE(read_file(dir / "binary.out").find("readstring\r\n"), std::string::npos);
  }
}

TEST(CarryWhole, TextThatCannotBeCutWithoutBinaryBytesStillStops) {
  // A name of 80 characters, with and without a byte-counted stream after
  // it: no binary byte, so the break error, as with --encode none.
  const std::string name = "/" + std::string(80, 'n') + "\n";
  for (const std::string& rest : {std::string(), std::string("<</Length 2>>stream\nab\n")}) {
    temp_dir dir;
    write_file(dir / "long.ps", "%!PS\n" + name + rest);
    const run_result got = run_ruvek(dir.path, {"long"});
    const run_result none = run_ruvek(dir.path, {"--encode", "none", "long", "none.out"});
    EXPECT_EQ(got.status, 1);
    EXPECT_NE(got.console.find("Unable to break input line number 2"), std::string::npos);
    EXPECT_EQ(read_file(dir / "long.out"), read_file(dir / "none.out"));
    EXPECT_EQ(got.console.find("carried whole"), std::string::npos);
  }
}
