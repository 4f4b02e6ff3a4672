// Every example command in README.md, docs/*.md and ruvek.1 is run through
// the shell in a scratch folder, as a user would type it, and must do what
// the text says.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

// A command as the document shows it, with the lines it shows after it.
struct documented_command {
  std::string command;
  std::vector<std::string> shown;
  std::string where;  // document and line, for the failure messages
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

void drop_trailing_empty(std::vector<std::string>& lines) {
  while (!lines.empty() && trim_right(lines.back()).empty()) lines.pop_back();
}

// The command without a trailing shell comment ("   # what it does").
std::string without_comment(const std::string& line) {
  const std::size_t hash = line.find("  #");
  return trim_right(hash == std::string::npos ? line : line.substr(0, hash));
}

// Indented code blocks of a Markdown document: "    $ command", then the
// lines it shows.
std::vector<documented_command> readme_commands(const std::string& text,
                                                const std::string& document = "README.md") {
  std::vector<documented_command> found;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("    $ ", 0) != 0) continue;
    documented_command c{without_comment(lines[i].substr(6)), {},
                         document + ":" + std::to_string(i + 1)};
    std::size_t j = i + 1;
    for (; j < lines.size(); ++j) {
      if (lines[j].rfind("    $ ", 0) == 0) break;
      if (!lines[j].empty() && lines[j].rfind("    ", 0) != 0) break;
      c.shown.push_back(lines[j].empty() ? "" : lines[j].substr(4));
    }
    drop_trailing_empty(c.shown);
    found.push_back(c);
    i = j - 1;
  }
  return found;
}

// The text of a line of roff source, for the escapes the page uses.
std::string unescape_roff(const std::string& line) {
  static const std::vector<std::pair<std::string, std::string>> escapes = {
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\(ga", "`"}, {"\\(dq", "\""}, {"\\e", "\\"},
      {"\\&", ""}};
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    bool replaced = false;
    for (const auto& [from, to] : escapes)
      if (line.compare(i, from.size(), from) == 0) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    if (!replaced) out += line[i++];
  }
  return out;
}

// Lines of .nf/.fi blocks that begin "$ ", then the lines they show.
std::vector<documented_command> manual_commands(const std::string& text) {
  std::vector<documented_command> found;
  const std::vector<std::string> lines = lines_of(text);
  bool in_block = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == ".nf") in_block = true;
    if (lines[i] == ".fi") in_block = false;
    if (!in_block || lines[i].rfind("$ ", 0) != 0) continue;
    documented_command c{without_comment(unescape_roff(lines[i].substr(2))), {},
                         "ruvek.1:" + std::to_string(i + 1)};
    while (i + 1 < lines.size() && lines[i + 1] != ".fi" && lines[i + 1].rfind("$ ", 0) != 0)
      c.shown.push_back(unescape_roff(lines[++i]));
    found.push_back(c);
  }
  return found;
}

// What a terminal shows after the bytes: a carriage return goes back to the
// start of the line and later characters overwrite; bells show nothing.
std::vector<std::string> terminal_lines(const std::string& bytes) {
  std::vector<std::string> shown;
  std::vector<std::string> cells;
  std::size_t column = 0;
  auto end_line = [&] {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    shown.push_back(trim_right(line));
    cells.clear();
    column = 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n') {
      end_line();
      ++i;
      continue;
    }
    if (b == '\r' || b == '\a') {
      if (b == '\r') column = 0;
      ++i;
      continue;
    }
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    std::string cell = bytes.substr(i, length);
    i += length;
    if (column < cells.size())
      cells[column] = cell;
    else
      cells.push_back(cell);
    ++column;
  }
  if (!cells.empty()) end_line();
  drop_trailing_empty(shown);
  return shown;
}

// A file a command must make, and what it must hold.
struct made_file {
  std::string path;   // relative to the folder the command runs in
  int width = 79;     // records of at most this many characters; 0: any text
  bool like_chart = false;  // the bundled example's converted output, byte for byte
};

// What a documented command does when run in the scratch folder.
struct expectation {
  int status = 0;
  std::vector<made_file> made;  // exactly the new files
  const char* needs = nullptr;  // a program the command needs besides ruvek
  std::vector<made_file> replaced = {};  // fixtures that now hold this
};

// Keyed by the command as both documents write it (without its comment).
const std::map<std::string, expectation>& expectations() {
  static const std::map<std::string, expectation> table = {
      {"cat list.dat", {0, {}}},
      {"ruvek list.dat", {0, {{"chart.out", 79, true}, {"flow.out", 79, true}}}},
      // The pitfall the text warns of: the second name is the output.
      {"ruvek *.ps", {2, {}}},  // three .ps files: too many names
      {"ruvek list.dat .foo", {0, {{"chart.foo", 79, true}, {"flow.foo", 79, true}}}},
      {"ruvek list.dat .eps .foo", {0, {{"chart.foo", 79, true}, {"flow.foo", 79, true}}}},
      {"ruvek examples/chart.ps chart", {0, {{"chart.out", 79, true}}}},
      {"ruvek chart", {0, {{"chart.out", 79, true}}}},
      {"ruvek --width 132 examples/chart.ps wide", {0, {{"wide.out", 132}}}},
      {"ruvek --width 132 chart .foo", {0, {{"chart.foo", 132}}}},
      {"cat examples/chart.ps | ruvek - - 2>/dev/null > chart.out",
       {0, {{"chart.out", 79, true}}}},
      {"groff -man -Tps ruvek.1 | ruvek --keep-comments - manual",
       {0, {{"manual.out", 79}}, "groff"}},
      {"groff -man -Tps ruvek.1 | ruvek --keep-comments - - > manual.out",
       {0, {{"manual.out", 79}}, "groff"}},
      {"find charts -name '*.ps' -print0 | xargs -0 -P\"$(nproc)\" -n1 ruvek",
       {0, {{"charts/q1.out", 79, true}, {"charts/1991/q2.out", 79, true}}}},
      {"ruvek --each *.ps",
       {0, {{"chart.out", 79, true}, {"flow.out", 79, true}, {"stuff.out", 79, true}}}},
      {"ruvek --jobs 4 list.dat", {0, {{"chart.out", 79, true}, {"flow.out", 79, true}}}},
      {"find charts -name '*.ps' -print0 | xargs -0 ruvek --each --jobs \"$(nproc)\"",
       {0, {{"charts/q1.out", 79, true}, {"charts/1991/q2.out", 79, true}}}},
      {"ruvek --version", {0, {}}},
      {"ruvek --help", {0, {}}},
      {"ruvek '?" "?'", {0, {{"help", 0}}}},
      {"ruvek --encode ascii85 examples/chart.ps - 2>/dev/null | head -n 10", {0, {}}},
      {"ruvek --encode flate chart chart.enc > /dev/null && ruvek --decode chart.enc back.ps "
       "> /dev/null && cmp back.ps chart.ps && echo same",
       {0, {{"chart.enc", 79}, {"back.ps", 0}}}},
  };
  return table;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The files under root, as paths relative to it.
std::set<std::string> files_under(const std::string& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) names.insert(fs::relative(e.path(), root).string());
  return names;
}

// Every record ends in CR LF and holds at most width characters; empty
// records aside, there is at least one.
::testing::AssertionResult holds_records(const std::string& bytes, int width) {
  if (bytes.empty()) return ::testing::AssertionFailure() << "no records";
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r')
      return ::testing::AssertionFailure() << "a record not ended by CR LF at byte " << start;
    if (static_cast<int>(lf - 1 - start) > width)
      return ::testing::AssertionFailure()
             << "a record of " << lf - 1 - start << " characters at byte " << start;
    if (bytes.substr(start, lf - start).find('\r') != lf - 1 - start)
      return ::testing::AssertionFailure() << "a lone CR at byte " << start;
    start = lf + 1;
  }
  return ::testing::AssertionSuccess();
}

// The length of the longest record, CR LF not counted.
std::size_t longest_record(const std::string& bytes) {
  std::size_t longest = 0;
  for (std::size_t start = 0, lf; (lf = bytes.find('\n', start)) != std::string::npos;
       start = lf + 1)
    longest = std::max(longest, lf - start - (lf > start && bytes[lf - 1] == '\r'));
  return longest;
}

const std::string source_dir = RUVEK_SOURCE_DIR;

std::string lf_form(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The folder a command runs in, "work" inside root, with the files the
// documents speak of; the Use table's `../v1.2/chart` is root/v1.2/chart.ps.
void make_fixtures(const std::string& root) {
  const std::string work = root + "/work";
  const std::string chart = read_file(source_dir + "/examples/chart.ps");
  ASSERT_FALSE(chart.empty());
  // As written on this system: lines end in LF.
  const std::string chart_lf = lf_form(chart);
  for (const char* dir : {"work/examples", "work/charts/1991", "v1.2", "bin"})
    fs::create_directories(root + "/" + dir);
  write_file(work + "/examples/chart.ps", chart);
  for (const char* name : {"chart.ps", "flow.ps", "chart.eps", "flow.eps", "stuff.ps",
                           "stuff.eps", "charts/q1.ps", "charts/1991/q2.ps"})
    write_file(work + "/" + name, chart_lf);
  write_file(root + "/v1.2/chart.ps", chart_lf);
  write_file(work + "/list.dat", "DIRECTORY\nchart\nflow\n");
  fs::copy_file(source_dir + "/ruvek.1", work + "/ruvek.1");
  fs::create_symlink(RUVEK_BINARY, root + "/bin/ruvek");
}

struct shell_result {
  int status = -1;
  std::string out, err;
};

// Runs the command line with sh in root/work, ruvek first on PATH, under a
// UTF-8 locale and a dumb terminal, standard input from stdin_path.
shell_result run_shell(const std::string& root, const std::string& command,
                       const std::string& stdin_path = "/dev/null") {
  temp_dir capture;
  const std::string line = "cd " + quoted(root + "/work") + " && PATH=" +
                           quoted(root + "/bin") + ":\"$PATH\" LC_ALL=C.UTF-8 TERM=dumb " +
                           "timeout 120 /bin/sh -c " + quoted(command) + " <" +
                           quoted(stdin_path) + " >" + quoted(capture / "out") + " 2>" +
                           quoted(capture / "err");
  const int raw = std::system(line.c_str());
  shell_result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(capture / "out");
  r.err = read_file(capture / "err");
  return r;
}

std::vector<documented_command> all_documented_commands() {
  std::vector<documented_command> all = readme_commands(read_file(source_dir + "/README.md"));
  std::vector<std::string> docs;
  for (const auto& e : fs::directory_iterator(source_dir + "/docs"))
    if (e.path().extension() == ".md") docs.push_back(e.path().filename().string());
  std::sort(docs.begin(), docs.end());
  for (const std::string& doc : docs)
    for (const auto& c : readme_commands(read_file(source_dir + "/docs/" + doc), "docs/" + doc))
      all.push_back(c);
  for (const auto& c : manual_commands(read_file(source_dir + "/ruvek.1"))) all.push_back(c);
  return all;
}

}  // namespace

TEST(DocumentedExamples, EveryCommandHasItsExpectationAndEveryExpectationIsDocumented) {
  const std::vector<documented_command> documented = all_documented_commands();
  std::set<std::string> seen;
  for (const auto& c : documented) {
    seen.insert(c.command);
    EXPECT_TRUE(expectations().count(c.command))
        << c.where << ": no expectation for the documented command: " << c.command;
  }
  for (const auto& [command, e] : expectations())
    EXPECT_TRUE(seen.count(command)) << "no longer documented: " << command;
  // Both documents carry examples, and the man page its EXAMPLES section.
  EXPECT_TRUE(std::any_of(documented.begin(), documented.end(),
                          [](const auto& c) { return c.where.rfind("ruvek.1", 0) == 0; }));
}

TEST(DocumentedExamples, EachCommandDoesWhatTheTextSays) {
  for (const documented_command& c : all_documented_commands()) {
    SCOPED_TRACE(c.where + ": " + c.command);
    const auto found = expectations().find(c.command);
    if (found == expectations().end()) continue;  // reported by the test above
    const expectation& e = found->second;
    if (e.needs && find_program(e.needs).empty()) {
      ADD_FAILURE() << e.needs << " is not installed (bash .ci/run installs it)";
      continue;
    }
    temp_dir root;
    make_fixtures(root.path);
    const std::set<std::string> before = files_under(root / "work");
    const shell_result r = run_shell(root.path, c.command);
    EXPECT_EQ(r.status, e.status) << r.out << r.err;

    std::set<std::string> made;
    for (const std::string& name : files_under(root / "work"))
      if (!before.count(name)) made.insert(name);
    std::set<std::string> promised;
    for (const made_file& m : e.made) promised.insert(m.path);
    EXPECT_EQ(made, promised);
    std::vector<made_file> written = e.made;
    written.insert(written.end(), e.replaced.begin(), e.replaced.end());
    for (const made_file& m : written) {
      const std::string bytes = read_file(root / ("work/" + m.path));
      if (m.width == 0) {
        EXPECT_FALSE(bytes.empty()) << m.path;
      } else {
        EXPECT_TRUE(holds_records(bytes, m.width)) << m.path;
        // The example's line of 106 characters needs the wider records.
        if (m.width > 79) {
          EXPECT_GT(longest_record(bytes), 79u) << m.path;
        }
      }
      if (m.like_chart) {
        EXPECT_EQ(bytes, read_file(source_dir + "/examples/chart.out")) << m.path;
      }
    }
    // What the document shows after the command is what the terminal shows.
    if (!c.shown.empty()) {
      EXPECT_EQ(terminal_lines(r.out), c.shown);
    }
  }
}

// The Use table: each row's command, run where the files in its "reads"
// column exist, makes exactly the files in its "writes" column.
TEST(DocumentedExamples, UseTableRowsReadAndWriteWhatTheySay) {
  std::vector<std::string> rows;
  bool in_use = false;
  for (const std::string& line : lines_of(read_file(source_dir + "/README.md"))) {
    if (line.rfind("#", 0) == 0) in_use = line == "## Use";
    if (in_use && line.rfind("| `ruvek", 0) == 0) rows.push_back(line);
  }
  ASSERT_GE(rows.size(), 10u);
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    // The cells, and the code spans in each.
    std::vector<std::vector<std::string>> spans;
    std::vector<std::string> cells;
    for (std::size_t bar = 0; (bar = row.find('|', bar)) != std::string::npos;) {
      const std::size_t next = row.find('|', bar + 1);
      if (next == std::string::npos) break;
      cells.push_back(row.substr(bar + 1, next - bar - 1));
      bar = next;
    }
    ASSERT_EQ(cells.size(), 3u);
    for (const std::string& cell : cells) {
      std::vector<std::string> in_cell;
      for (std::size_t open = 0; (open = cell.find('`', open)) != std::string::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        in_cell.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
      }
      spans.push_back(in_cell);
    }
    const std::string command = spans[0].at(0);
    const bool from_stdin = cells[1].find("standard input") != std::string::npos;
    const bool to_stdout = cells[2].find("standard output") != std::string::npos;
    const bool help_viewer = command == "ruvek '?'";
    const int width = command.find("--width 132") != std::string::npos ? 132 : 79;

    temp_dir root;
    make_fixtures(root.path);
    for (const std::string& read : spans[1])
      EXPECT_TRUE(fs::exists(root / ("work/" + read))) << read << " (a fixture)";
    const std::set<std::string> before = files_under(root.path);
    const shell_result r =
        run_shell(root.path, command, from_stdin ? root / "work/chart.ps" : "/dev/null");
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    // Paths relative to root: "../v1.2/chart.out" is v1.2/chart.out.
    std::set<std::string> made, promised;
    for (const std::string& name : files_under(root.path))
      if (!before.count(name)) made.insert(name);
    for (const std::string& written : spans[2])
      if (written[0] != '.' || written.find('/') != std::string::npos)  // not an extension
        promised.insert(fs::path("work/" + written).lexically_normal().string());
    EXPECT_EQ(made, promised);
    for (const std::string& p : promised)
      if (p != "work/help") {
        EXPECT_TRUE(holds_records(read_file(root / p), width)) << p;
        if (width > 79) {
          EXPECT_GT(longest_record(read_file(root / p)), 79u) << p;
        }
      }
    if (to_stdout) {
      EXPECT_TRUE(holds_records(r.out, width));
      // The console went to standard error, with the file box.
      EXPECT_NE(r.err.find("Output file:"), std::string::npos) << r.err;
    }
    if (help_viewer) {
      EXPECT_NE(r.out.find("Ruvek  2.73  Apr 11 1991"), std::string::npos);
    }
  }
}

namespace {

// Runs of white space as one blank, so that wrapped text compares.
std::string collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Each message a run can be made to give, given by that run, stands in the
// docs/diagnostics.md and the manual page's DIAGNOSTICS as documented there
// (NAME and N for the name and the number).
TEST(DocumentedExamples, MessagesTheRunGivesAreInTheDiagnostics) {
  const char* groff = "groff -man -Tutf8 -P-c '" RUVEK_SOURCE_DIR "/ruvek.1' | col -b";
  if (find_program("groff").empty()) GTEST_SKIP() << "groff is not installed";
  temp_dir page_root;
  make_fixtures(page_root.path);
  const shell_result page = run_shell(page_root.path, groff);
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string manual = collapsed(between(page.out, "DIAGNOSTICS", "EXAMPLES"));
  const std::string readme = collapsed(read_file(source_dir + "/docs/diagnostics.md"));
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(readme.empty());

  struct scenario {
    const char* command;
    const char* documented;
    const char* given;
  };
  const scenario scenarios[] = {
      {"ruvek", "Help:  ruvek  ?", "Help:  ruvek  ?"},
      {"ruvek --foo chart", "Unknown option --foo", "Unknown option --foo"},
      {"ruvek --width 300 chart", "Record width must be a number from 2 to 255: --width 300",
       "Record width must be a number from 2 to 255: --width 300"},
      {"ruvek nosuch", "* * * openfile: Unable to open NAME: REASON * * *",
       "* * * openfile: Unable to open nosuch.ps: No such file or directory * * *"},
      {"printf '  \\n' > tiny.ps; ruvek tiny", "Input file NAME is empty!",
       "Input file tiny.ps is empty!"},
      {"printf 'DIRECTORY\\n\\n\\n' > none.dat; ruvek none.dat",
       "Directory file NAME is empty or doesn't contain a valid input file name!",
       "Directory file none.dat is empty or doesn't contain a valid input file name!"},
      {"cat list.dat | ruvek - out", "A directory file cannot come through a pipe: give its name",
       "A directory file cannot come through a pipe: give its name"},
      {"ruvek chart chart.ps", "Cannot allow infile = outfile", "Cannot allow infile = outfile"},
      {"ln -s /dev/full full.out; ruvek chart full", "Error writing to NAME!  Disk full?",
       "Error writing to full.out!  Disk full?"},
      {"ruvek chart - >&-", "Error writing to NAME!  Standard output is closed",
       "Error writing to -!  Standard output is closed"},
      // More records than the pipe holds, so that head is gone before them.
      {"seq 400000 | sed 's/$/ add pop/' > big.ps; ruvek big - 2>err | head -c 1 >/dev/null; "
       "cat err",
       "Error writing to NAME!  Its reader has gone", "Error writing to -!  Its reader has gone"},
      {"printf '/%080d\\n' 0 > long.ps; ruvek long",
       "Unable to break input line number N into pieces less than 80 bytes!",
       "Unable to break input line number 1 into pieces less than 80 bytes!"},
      // With --width N the window, and so the message, is N+1.
      {"printf '/%030d\\n' 0 > long.ps; ruvek --width 20 long",
       "Unable to break input line number N into pieces less than 80 bytes!",
       "Unable to break input line number 1 into pieces less than 21 bytes!"},
      {"printf 'abc \\001 def ghi\\n' > bin.ps; ruvek bin",
       "Note: NAME holds binary bytes: carried whole as ASCII85 data.",
       "Note: bin.ps holds binary bytes: carried whole as ASCII85 data."},
      {"printf 'abc \\001 def ghi\\n' > bin.ps; ruvek --encode none bin",
       "Warning: NAME holds binary bytes; its output will not draw the same. --encode ascii85 carries it whole.",
       "Warning: bin.ps holds binary bytes; its output will not draw the same. --encode ascii85 carries it whole."},
      {"ln -s /dev/full help; ruvek '?" "?'", "Error writing to help!  Disk full?",
       "Error writing to help!  Disk full?"},
      {"ruvek chart out x", "Too many names: WORD", "Too many names: x"},
      {"printf 'DIRECTORY\\nchart\\nflow\\nchart\\n' > twice.dat; ruvek twice.dat",
       "NAME is listed twice", "chart.ps is listed twice"},
      {"ruvek --jobs 0 chart", "Jobs must be a number from 1 to 1024: --jobs 0",
       "Jobs must be a number from 1 to 1024: --jobs 0"},
      {"ruvek --each -", "--each takes files by name, not -", "--each takes files by name, not -"},
      {"ruvek --each chart chart", "NAME is named twice", "chart.ps is named twice"},
      {"ruvek list.dat", "Done", "Done"},
      {"ruvek chart -o", "Unknown option -o", "Unknown option -o"},
      {"printf '\\037\\213\\010' > chart.ps.gz; ruvek chart.ps.gz",
       "NAME is gzip data, not PostScript", "chart.ps.gz is gzip data, not PostScript"},
      {"printf '%%PDF-1.4\\n' > chart.pdf; ruvek chart.pdf", "NAME is gzip data, not PostScript",
       "chart.pdf is PDF, not PostScript"},
      {"printf 'DIRECTORY\\nchart\\nnosuch\\nflow\\nstuff\\n' > gap.dat; ruvek gap.dat",
       "N listed files were not converted, from NAME on",
       "2 listed files were not converted, from flow.ps on"},
      {"ruvek --each chart nosuch flow", "N of M named files failed", "1 of 3 named files failed"},
      {"ruvek --each chart.ps chart.eps", "NAME and NAME would both write NAME",
       "chart.ps and chart.eps would both write chart.out"},
  };
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.command);
    temp_dir root;
    make_fixtures(root.path);
    const shell_result r = run_shell(root.path, s.command);
    std::string console;
    for (const std::string& line : terminal_lines(r.out + r.err)) console += line + "\n";
    EXPECT_NE(collapsed(console).find(collapsed(s.given)), std::string::npos) << console;
    EXPECT_NE(readme.find(collapsed(s.documented)), std::string::npos) << "docs/diagnostics.md";
    EXPECT_NE(manual.find(collapsed(s.documented)), std::string::npos) << "ruvek.1";
  }
}
