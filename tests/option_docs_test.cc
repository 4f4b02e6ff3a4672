// The four places that list the options (--help, the help text of '?' and
// '??', the manual page's OPTIONS and the README's options table) name the
// same options with the same value words, and the bash completion offers
// each name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/text_lines.h"

namespace {

// One documented option: its spellings as "NAME VALUE" ("--width N",
// "-w N") or "NAME", so that "--width=N" and "-wN" read as "--width N" and
// "-w N".
using option_entry = std::set<std::string>;
using option_list = std::set<option_entry>;

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string normal_form(std::string form) {
  form = trimmed(form);
  if (form.rfind("--", 0) == 0) {
    const std::size_t split = form.find_first_of(" =");
    if (split == std::string::npos) return form;
    return form.substr(0, split) + " " + trimmed(form.substr(split + 1));
  }
  // A short option with its value attached: "-wN".
  if (form.size() > 2 && form[0] == '-' && form[2] != ' ')
    return form.substr(0, 2) + " " + form.substr(2);
  return form;
}

// "-w N, --width N" into its spellings.
option_entry entry_of(const std::string& tag) {
  option_entry entry;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = tag.find(", ", start);
    entry.insert(normal_form(tag.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  return entry;
}

// The lines after the one that equals heading.
std::vector<std::string> lines_after(const std::string& text, const std::string& heading) {
  std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == heading) return {lines.begin() + i + 1, lines.end()};
  return {};
}

// --help: "  -w N, --width N   text", the text after two blanks or more.
option_list from_options_text(const std::string& text) {
  option_list found;
  for (const std::string& line : lines_after(text, "Options:"))
    if (line.rfind("  -", 0) == 0) found.insert(entry_of(line.substr(2, line.find("  ", 2) - 2)));
  return found;
}

// The help text: items "        * -w N, --width N: text".
option_list from_help_text(const std::string& text) {
  option_list found;
  const std::string item = "        * -";
  for (const std::string& line : lines_after(text, "Options:"))
    if (line.rfind(item, 0) == 0) found.insert(entry_of(line.substr(10, line.find(": ") - 10)));
  return found;
}

// A roff request line as set: the arguments of .B and .I joined by blanks,
// those of .BR, .BI and the like run together, without font changes.
std::string roff_text(const std::string& line) {
  std::vector<std::string> args;
  const std::size_t blank = line.find(' ');
  const std::string request = line.substr(0, blank);
  for (std::size_t i = blank == std::string::npos ? line.size() : blank; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
    } else if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      args.push_back(line.substr(i + 1, close - i - 1));
      i = close == std::string::npos ? line.size() : close + 1;
    } else {
      const std::size_t end = std::min(line.find(' ', i), line.size());
      args.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  const bool alternating = request.size() == 3;
  std::string joined;
  for (const std::string& arg : args) joined += (alternating || joined.empty() ? "" : " ") + arg;
  std::string out;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] != '\\' || i + 1 == joined.size()) {
      out += joined[i];
    } else if (joined[i + 1] == 'f') {
      i += 2;  // a font change: \fB, \fR, \fP
    } else if (joined[i + 1] == '-') {
      out += '-';
      ++i;
    } else if (joined[i + 1] == '&') {
      ++i;
    } else {
      out += joined[i];
    }
  }
  return out;
}

// The manual page: the tag line after each .TP of the OPTIONS section.
option_list from_manual_page(const std::string& text) {
  option_list found;
  const std::vector<std::string> lines = lines_after(text, ".SH OPTIONS");
  for (std::size_t i = 0; i + 1 < lines.size() && lines[i].rfind(".SH", 0) != 0; ++i)
    if (lines[i] == ".TP") found.insert(entry_of(roff_text(lines[i + 1])));
  return found;
}

// The README: the code spans of the first cell of each row of the table
// under "### Options" ("\|" is a bar in a cell).
option_list from_readme(const std::string& text) {
  option_list found;
  for (const std::string& line : lines_after(text, "### Options")) {
    if (line.rfind("#", 0) == 0) break;
    if (line.rfind("| `-", 0) != 0) continue;
    std::size_t end = 1;
    while (end < line.size() && !(line[end] == '|' && line[end - 1] != '\\')) ++end;
    const std::string cell = line.substr(1, end - 1);
    option_entry entry;
    for (std::size_t open = 0; (open = cell.find('`', open)) != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      std::string span = cell.substr(open + 1, close - open - 1);
      for (std::size_t bar; (bar = span.find("\\|")) != std::string::npos;) span.erase(bar, 1);
      entry.insert(normal_form(span));
      open = close + 1;
    }
    found.insert(entry);
  }
  return found;
}

// The bash completion: the words of its options="..." list.
std::set<std::string> from_completion(const std::string& text) {
  std::set<std::string> found;
  const std::string start = "local options=\"";
  const std::size_t open = text.find(start);
  if (open == std::string::npos) return found;
  const std::size_t from = open + start.size();
  std::string word;
  for (const char c : text.substr(from, text.find('"', from) - from)) {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) found.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) found.insert(word);
  return found;
}

// The option names of a list, without their value words.
std::set<std::string> names_of(const option_list& options) {
  std::set<std::string> names;
  for (const option_entry& entry : options)
    for (const std::string& form : entry) names.insert(form.substr(0, form.find(' ')));
  return names;
}

std::string listed(const option_list& options) {
  std::string out;
  for (const option_entry& entry : options) {
    std::string line;
    for (const std::string& form : entry) line += (line.empty() ? "" : ", ") + form;
    out += "  " + line + "\n";
  }
  return out;
}

const std::string source_dir = RUVEK_SOURCE_DIR;

}  // namespace

TEST(OptionDocs, TagsReadAsTheirSpellings) {
  struct tag_case {
    const char* tag;
    option_entry entry;
  };
  const tag_case cases[] = {
      {"-w N, --width N", {"-w N", "--width N"}},
      {"--width=N", {"--width N"}},
      {"-wN", {"-w N"}},
      {"--encode auto|none|ascii85|flate", {"--encode auto|none|ascii85|flate"}},
      {"--", {"--"}},
      {"-h, --help", {"-h", "--help"}},
  };
  for (const tag_case& c : cases) EXPECT_EQ(entry_of(c.tag), c.entry) << c.tag;
  EXPECT_EQ(roff_text(".BI \\-w \" N\\fR, \\fP\" \\-\\-width \" N\""), "-w N, --width N");
  EXPECT_EQ(roff_text(".B \"\\-\\-encode auto\\fR|\\fPnone\\fR|\\fPascii85\\fR|\\fPflate\""),
            "--encode auto|none|ascii85|flate");
  EXPECT_EQ(roff_text(".B \\-\\-each"), "--each");
  EXPECT_EQ(from_readme("### Options\n| `--encode a\\|b`, `-e` | x \\| y |\n| `--` | z |\n# End\n"
                        "| `--late` | after the section |\n"),
            (option_list{{"--encode a|b", "-e"}, {"--"}}));
}

TEST(OptionDocs, EveryPlaceListsTheSameOptions) {
  const option_list help_option = from_options_text(options_text);
  // The parse found the list, not an empty one that any other would match.
  ASSERT_TRUE(help_option.count({"-h", "--help"})) << listed(help_option);
  ASSERT_TRUE(help_option.count({"--"})) << listed(help_option);

  struct place {
    const char* name;
    option_list options;
  };
  const place places[] = {
      {"the help text ('?', '?" "?')", from_help_text(help_text)},
      {"ruvek.1 OPTIONS", from_manual_page(read_file(source_dir + "/ruvek.1"))},
      {"README.md ### Options", from_readme(read_file(source_dir + "/README.md"))},
  };
  for (const place& p : places)
    EXPECT_EQ(p.options, help_option) << p.name << " lists\n"
                                      << listed(p.options) << "--help lists\n"
                                      << listed(help_option);
}

TEST(OptionDocs, TheCompletionOffersEveryOptionName) {
  const std::set<std::string> names = names_of(from_options_text(options_text));
  ASSERT_TRUE(names.count("--help"));
  EXPECT_EQ(from_completion(read_file(source_dir + "/completion/ruvek.bash")), names);
}

namespace {

// The words of a spelling with a sample value: "--width N" is "--width"
// "132", and also "--width=132"; "-w N" is "-w" "132", and also "-w132";
// "--encode ascii85|flate" each word. The documents give the joined forms
// of every option that takes a value.
std::vector<std::vector<std::string>> sample_words(const std::string& form) {
  const std::size_t blank = form.find(' ');
  if (blank == std::string::npos) return {{form}};
  const std::string name = form.substr(0, blank);
  const std::string value = form.substr(blank + 1);
  std::vector<std::string> values;
  if (value == "N") {
    values = {"132"};
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t bar = value.find('|', start);
      values.push_back(value.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  std::vector<std::vector<std::string>> words;
  for (const std::string& v : values) {
    words.push_back({name, v});
    words.push_back({name.rfind("--", 0) == 0 ? name + "=" + v : name + v});
  }
  return words;
}

}  // namespace

// Each spelling, with a sample value, before the name of a file: the run
// converts that file (a word the program did not take would be refused as
// an unknown option, or read as a file name).
TEST(OptionDocs, TheProgramTakesEverySpellingTheyGive) {
  const std::string chart = read_file(source_dir + "/examples/chart.ps");
  ASSERT_FALSE(chart.empty());
  for (const option_entry& entry : from_options_text(options_text))
    for (const std::string& form : entry)
      for (const std::vector<std::string>& words : sample_words(form)) {
        std::string line;
        for (const std::string& w : words) line += " " + w;
        SCOPED_TRACE(line);
        temp_dir dir;
        write_file(dir / "chart.ps", chart);
        std::vector<std::string> args = words;
        if (words[0] == "-h" || words[0] == "--help" || words[0] == "--version") {
          const run_result r = run_ruvek(dir.path, args);
          EXPECT_EQ(r.status, 0);
          EXPECT_EQ(r.console, words[0] == "--version" ? version_text : options_text);
          continue;
        }
        if (words[0] == "--decode") {
          ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "chart", "chart.enc"}).status, 0);
          args.insert(args.end(), {"chart.enc", "back.ps"});
          const run_result r = run_ruvek(dir.path, args);
          EXPECT_EQ(r.status, 0) << r.console;
          EXPECT_EQ(read_file(dir / "back.ps"), chart);
          continue;
        }
        args.push_back("chart");
        const run_result r = run_ruvek(dir.path, args);
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_FALSE(read_file(dir / "chart.out").empty()) << r.console;
      }
}

TEST(OptionDocs, SampleWordsOfASpelling) {
  EXPECT_EQ(sample_words("--width N"),
            (std::vector<std::vector<std::string>>{{"--width", "132"}, {"--width=132"}}));
  EXPECT_EQ(sample_words("-j N"), (std::vector<std::vector<std::string>>{{"-j", "132"}, {"-j132"}}));
  EXPECT_EQ(sample_words("--encode a|b"),
            (std::vector<std::vector<std::string>>{
                {"--encode", "a"}, {"--encode=a"}, {"--encode", "b"}, {"--encode=b"}}));
  EXPECT_EQ(sample_words("--each"), (std::vector<std::vector<std::string>>{{"--each"}}));
}
