// The bash completion script (completion/ruvek.bash): what it offers for
// each kind of word, run in bash over a folder of PostScript and other files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/text_lines.h"

namespace {

const std::string script = RUVEK_SOURCE_DIR "/completion/ruvek.bash";

// Sources the script in a bash without startup files in dir and runs its function on the
// command line words, the last being the word completed; returns what it
// offers, sorted, or the shell's complaint.
std::vector<std::string> offered(const std::string& dir, const std::vector<std::string>& words,
                                 std::string& complaint) {
  temp_dir out;
  std::vector<std::string> argv = {
      "bash", "--norc", "--noprofile", "-c",
      "cd \"$0\" && . \"$1\" && shift && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
      "_ruvek && printf '%s\\n' \"${COMPREPLY[@]}\"",
      dir, script};
  argv.insert(argv.end(), words.begin(), words.end());
  const command_result r = run_command(argv, 30, "", out / "offered");
  complaint = r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.output;
  std::vector<std::string> lines = lines_of(read_file(out / "offered"));
  lines.erase(std::remove(lines.begin(), lines.end(), ""), lines.end());
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TEST(Completion, OffersOptionsPostScriptFilesAndTheQuotedHelpRequests) {
  if (find_program("bash").empty()) GTEST_SKIP() << "bash is not installed";
  temp_dir dir;
  for (const char* name : {"chart.ps", "CHART2.EPS", "chart.out", "chart.dat", "--odd.ps", "a"})
    write_file(dir / name, "%!PS\n");
  std::filesystem::create_directory(dir / "charts");

  struct completion_case {
    std::vector<std::string> words;
    std::vector<std::string> offers;
  };
  const completion_case cases[] = {
      {{"ruvek", "--ke"}, {"--keep-comments"}},
      {{"ruvek", "--e"}, {"--each", "--encode"}},
      {{"ruvek", "-k", "-"}, {"--", "--decode", "--each", "--encode", "--help",
                                 "--jobs", "--keep-comments", "--quiet", "--version",
                                 "--width", "-h", "-j", "-k", "-q", "-w"}},
      // As the input every file: a directory file or a file without an
      // extension may be one.
      {{"ruvek", "c"}, {"chart.dat", "chart.out", "chart.ps", "charts"}},
      {{"ruvek", "-q", "a"}, {"a"}},
      {{"ruvek", "-w", "60", "-j", "2", "--encode", "=", "flate", "a"}, {"a"}},
      {{"ruvek", "-q", "--each", "chart.ps", ""},
       {"--odd.ps", "CHART2.EPS", "a", "chart.dat", "chart.out", "chart.ps", "charts"}},
      // As the output its forms: standard output, the extension, a folder
      // or an output file; the third name of a directory run the same but -.
      {{"ruvek", "chart.ps", ""}, {"-", ".out", "chart.out", "charts"}},
      {{"ruvek", "-k", "chart.ps", "ch"}, {"chart.out", "charts"}},
      {{"ruvek", "--width", "60", "chart.dat", ".o"}, {".out"}},
      {{"ruvek", "chart.dat", ".ps", ""}, {".out", "chart.out", "charts"}},
      // After "--" a word beginning with "-" is a name.
      {{"ruvek", "--", "--o"}, {"--odd.ps"}},
      // --decode reads an encoded file, whatever its name.
      {{"ruvek", "--decode", "chart."}, {"chart.dat", "chart.out", "chart.ps"}},
      {{"ruvek", "--encode", ""}, {"ascii85", "auto", "flate", "none"}},
      {{"ruvek", "--encode", "=", "f"}, {"flate"}},
      {{"ruvek", "--width", ""}, {}},
      {{"ruvek", "-j", ""}, {}},
      // The help requests, quoted so that the shell does not match "a".
      {{"ruvek", "?"}, {"'?'", "'?" "?'"}},
      {{"ruvek", "?" "?"}, {"'?" "?'"}},
      {{"ruvek", "'?"}, {"'?'", "'?" "?'"}},
      // Only as the one word: later, "?" is a name like any other.
      {{"ruvek", "chart.ps", "?"}, {}},
  };
  for (const completion_case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "[" + w + "]";
    SCOPED_TRACE(line);
    std::vector<std::string> expected = c.offers;
    std::sort(expected.begin(), expected.end());
    std::string complaint;
    EXPECT_EQ(offered(dir.path, c.words, complaint), expected);
    EXPECT_EQ(complaint, "");
  }
}

// The input's PostScript files come first, in the order bash keeps.
TEST(Completion, OffersPostScriptFilesFirstAsTheInput) {
  if (find_program("bash").empty()) GTEST_SKIP() << "bash is not installed";
  temp_dir dir, out;
  for (const char* name : {"a", "b.ps", "c.dat", "d.EPS", "plot2"}) write_file(dir / name, "%!PS\n");
  const command_result r = run_command(
      {"bash", "--norc", "--noprofile", "-c",
       "cd \"$0\" && . \"$1\" && COMP_WORDS=(ruvek '') && COMP_CWORD=1 && _ruvek && "
       "printf '%s\\n' \"${COMPREPLY[@]}\"",
       dir.path, script},
      30, "", out / "offered");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> lines = lines_of(read_file(out / "offered"));
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> first(lines.begin(), lines.begin() + 2);
  std::vector<std::string> rest(lines.begin() + 2, lines.begin() + 5);
  std::sort(rest.begin(), rest.end());
  EXPECT_TRUE(first == (std::vector<std::string>{"b.ps", "d.EPS"}) ||
              first == (std::vector<std::string>{"d.EPS", "b.ps"}));
  EXPECT_EQ(rest, (std::vector<std::string>{"a", "c.dat", "plot2"}));
}

TEST(Completion, RegistersForRuvek) {
  if (find_program("bash").empty()) GTEST_SKIP() << "bash is not installed";
  temp_dir out;
  const command_result r =
      run_command({"bash", "--norc", "--noprofile", "-c", ". \"$0\" && complete -p ruvek", script},
                  30, "", out / "said");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(out / "said"), "complete -F _ruvek ruvek\n");
}
