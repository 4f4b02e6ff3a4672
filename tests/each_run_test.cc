// ruvek --each against the built binary: each name converted as a run over
// it alone would convert it, under one title box, the others converted
// still after one that fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++n;
  return n;
}

// What a run over the name alone shows after its title box.
std::string alone(const temp_dir& dir, const std::string& name) {
  const run_result r = run_ruvek(dir.path, {name});
  const std::size_t title_end = r.console.find("\xBC\n") + 2;
  std::string shown = r.console.substr(title_end);
  // Its own "Done" after a long file is the run's, at the end.
  const std::string done = "\a\n\nDone\n";
  if (shown.size() >= done.size() && shown.substr(shown.size() - done.size()) == done)
    shown.resize(shown.size() - done.size());
  return shown;
}

}  // namespace

TEST(EachRun, EveryNameIsConvertedAsItsOwnRunWouldConvertIt) {
  temp_dir dir, singles;
  const std::pair<std::string, std::string> files[] = {
      {"a.ps", "1 2 add pop\r\n"},
      {"b.eps", "%!PS\r\n/b 1 def\r\n"},
      {"solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n"},
      {"empty.ps", ""},
      {"tiny.ps", "  a b\r\n"},
      {"c.ps", std::string(120000, 'c') + "\r\n"},
  };
  for (const auto& [name, text] : files) {
    write_file(dir / name, text);
    write_file(singles / name, text);
  }
  const std::vector<std::string> names = {"a", "gone", "b.eps", "solid", "empty",
                                          "tiny", "c"};
  const run_result r = run_ruvek(dir.path, [&] {
    std::vector<std::string> args{"--each"};
    args.insert(args.end(), names.begin(), names.end());
    return args;
  }());
  EXPECT_EQ(r.status, 1);
  // One title box, each file's run after it, in order, and "Done".
  const run_result title = run_ruvek(dir.path, {});
  std::string expected = title.console.substr(0, title.console.find("\xBC\n") + 2);
  for (const std::string& name : names) {
    expected += alone(singles, name);
  }
  // How many failed (gone, solid, empty), before "Done".
  expected += "\n3 of 7 named files failed\n\a\n\nDone\n";
  EXPECT_EQ(r.console, expected);
  for (const char* out : {"a.out", "b.out", "solid.out", "c.out"})
    EXPECT_EQ(read_file(dir / out), read_file(singles / out)) << out;
  EXPECT_FALSE(fs::exists(dir / "gone.out"));
  EXPECT_FALSE(fs::exists(dir / "empty.out"));
  // Every file converted: status 0.
  const run_result good = run_ruvek(dir.path, {"--each", "a", "b.eps"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(count_of(good.console, "Input file:"), 2u);
}

TEST(EachRun, ADirectoryFileIsConvertedAsPostScript) {
  temp_dir dir;
  const std::string list = "DIRECTORY\r\na\r\nb\r\n";
  write_file(dir / "list.dat", list);
  write_file(dir / "a.ps", "1 2 add pop\r\n");
  const run_result r = run_ruvek(dir.path, {"--each", "list.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "list.out"), reference_conversion(list).output);
  EXPECT_FALSE(fs::exists(dir / "a.out"));
  EXPECT_NE(r.console.find("Input file:  list.dat "), std::string::npos);
}

TEST(EachRun, OutputsThatWouldClashAreRefused) {
  struct row {
    std::vector<std::string> names;
    std::string message;  // the refusal shown for the second file
    std::vector<std::string> kept;  // files that keep their text
  };
  const std::string same = "\a\nCannot allow infile = outfile\n\n";
  const row rows[] = {
      {{"a", "a.ps"}, "\a\na.ps is named twice\n\n", {}},
      {{"a", "a.eps"}, "\a\na.ps and a.eps would both write a.out\n\n", {}},
      {{"a", "a.out"}, same, {"a.out"}},  // a's output is the second input
      {{"a", "b"}, same, {"b.ps"}},       // b.out links to b.ps
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "a.ps", "1 2 add pop\r\n");
    write_file(dir / "a.eps", "3 4 add pop\r\n");
    write_file(dir / "b.ps", "5 6 add pop\r\n");
    symlink("b.ps", (dir / "b.out").c_str());
    const bool input_output = r.names[1] == "a.out";
    if (input_output) write_file(dir / "a.out", "an input\r\n");
    std::vector<std::string> args{"--each"};
    args.insert(args.end(), r.names.begin(), r.names.end());
    const run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 1) << r.names[1];
    EXPECT_NE(got.console.find(r.message), std::string::npos) << r.names[1] << got.console;
    for (const std::string& k : r.kept)
      EXPECT_EQ(read_file(dir / k), k == "a.out" ? "an input\r\n" : "5 6 add pop\r\n") << k;
    if (!input_output) {
      EXPECT_EQ(read_file(dir / "a.out"), "1 2 add pop\r\n\r\n") << r.names[1];
    }
  }
}

TEST(EachRun, StandardInputAndBadJobCountsAreUsageErrors) {
  temp_dir dir;
  write_file(dir / "a.ps", "1 2 add pop\r\n");
  struct row {
    std::vector<std::string> args;
    std::string line;
  };
  const std::string jobs = "Jobs must be a number from 1 to 1024: ";
  const row rows[] = {
      {{"--each", "a", "-"}, "--each takes files by name, not -"},
      {{"--jobs", "0", "a"}, jobs + "--jobs 0"},
      {{"-j2000", "a"}, jobs + "-j2000"},
      {{"--jobs=two", "a"}, jobs + "--jobs=two"},
  };
  for (const row& r : rows) {
    const run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 2) << r.line;
    EXPECT_EQ(got.console, "\a\n" + r.line + "\n" + usage_text) << r.line;
    EXPECT_FALSE(fs::exists(dir / "a.out")) << r.line;
  }
}
