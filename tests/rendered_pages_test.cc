// Real PostScript made by the distribution's tools, converted and rendered
// with Ghostscript before and after: every page must come out the same. And
// the smallest inputs that show where a converted program does differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr int gs_limit = 180;  // seconds for one rendering

std::size_t longest_line(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// The page images of one rendering, in page order.
std::vector<std::string> render(const std::string& file, const std::string& dir,
                                const std::string& stem, std::string& log) {
  command_result r = run_command(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
       "-sOutputFile=" + dir + "/" + stem + "-%04d.png", file},
      gs_limit);
  log = r.timed_out ? "gs timed out\n" + r.output : r.output;
  std::vector<std::string> pages;
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", page);
    const std::string path = dir + "/" + stem + name;
    if (!fs::exists(path)) break;
    pages.push_back(read_file(path));
  }
  return pages;
}

// What gs -dNODISPLAY prints when it runs the file.
std::string gs_prints(const std::string& file) {
  return run_command({"gs", "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", file}, 60)
      .output;
}

struct document {
  std::string name;
  std::string postscript;  // as the tool wrote it
};

// Manual pages through groff, the project's own among them.
std::vector<document> groff_documents(const std::string& dir,
                                      std::vector<std::string>& missing) {
  std::vector<document> docs;
  if (find_program("groff").empty()) {
    missing.push_back("groff (all manual pages)");
    return docs;
  }
  std::vector<std::pair<std::string, std::string>> pages = {
      {"ruvek", std::string(RUVEK_SOURCE_DIR) + "/ruvek.1"}};
  for (const char* page : {"ls", "tar", "bash", "groff", "gs"})
    pages.push_back({page, std::string("/usr/share/man/man1/") + page + ".1.gz"});
  for (const auto& [name, source] : pages) {
    if (!fs::exists(source)) {
      missing.push_back(source);
      continue;
    }
    std::string roff = source;
    if (source.ends_with(".gz")) {
      roff = dir + "/" + name + ".1";
      run_command({"gzip", "-dc", source}, 60, "", roff);
    }
    const std::string ps = dir + "/" + name + ".groff";
    command_result r = run_command({"groff", "-man", "-Tps"}, 120, roff, ps);
    if (r.status != 0 || fs::file_size(ps) == 0) {
      ADD_FAILURE() << "groff could not typeset " << source << "\n" << r.output;
      continue;
    }
    docs.push_back({"man " + name, read_file(ps)});
  }
  return docs;
}

// Ghostscript's own test pages.
std::vector<document> ghostscript_documents(std::vector<std::string>& missing) {
  std::vector<document> docs;
  for (const char* name : {"image-qa.ps", "lines.ps", "zeroline.ps"}) {
    std::string found;
    if (fs::exists("/usr/share/ghostscript"))
      for (const auto& version : fs::directory_iterator("/usr/share/ghostscript"))
        if (fs::exists(version.path() / "lib" / name))
          found = (version.path() / "lib" / name).string();
    if (found.empty()) {
      missing.push_back(std::string("ghostscript lib/") + name);
      continue;
    }
    docs.push_back({std::string("gs ") + name, read_file(found)});
  }
  return docs;
}

}  // namespace

TEST(RenderedPages, DistributedDocumentsRenderPixelForPixelTheSame) {
  if (find_program("gs").empty())
    GTEST_SKIP() << "Ghostscript (gs) is not installed: no pages were rendered";
  temp_dir dir;
  std::vector<std::string> missing;
  std::vector<document> docs = groff_documents(dir.path, missing);
  for (document& d : ghostscript_documents(missing)) docs.push_back(std::move(d));
  for (const std::string& m : missing)
    std::cout << "[ skipped  ] not on this machine: " << m << "\n";
  ASSERT_FALSE(docs.empty()) << "no document could be made";

  bool cuts = false;  // some document has lines that must be cut
  std::vector<document> forms;  // each as the tool wrote it (LF), and in CR LF
  for (const document& d : docs) {
    forms.push_back(d);
    forms.push_back({d.name + " in CR LF", with_crlf(d.postscript)});
  }
  for (const document& d : forms) {
    const std::string& input = d.postscript;
    cuts |= longest_line(input) >= 80;
    write_file(dir / "doc.ps", input);
    run_result conv = run_ruvek(dir.path, {"doc.ps", "doc.conv"});
    ASSERT_EQ(conv.status, 0) << d.name << "\n" << conv.console;
    EXPECT_LE(longest_line(read_file(dir / "doc.conv")), 79u) << d.name;

    std::string log_in, log_out;
    const std::vector<std::string> before = render(dir / "doc.ps", dir.path, "in", log_in);
    const std::vector<std::string> after = render(dir / "doc.conv", dir.path, "out", log_out);
    ASSERT_FALSE(before.empty()) << d.name << ": gs rendered nothing\n" << log_in;
    EXPECT_EQ(after.size(), before.size()) << d.name << "\n" << log_out;
    std::vector<std::size_t> differ;
    for (std::size_t p = 0; p < before.size() && p < after.size(); ++p)
      if (before[p] != after[p]) differ.push_back(p + 1);
    EXPECT_TRUE(differ.empty()) << d.name << ": " << differ.size() << " of "
                                << before.size() << " pages differ, the first is page "
                                << (differ.empty() ? 0 : differ[0]);
    for (const auto& f : fs::directory_iterator(dir.path))
      if (f.path().extension() == ".png") fs::remove(f.path());
  }
  EXPECT_TRUE(cuts) << "no document needed a record cut";
}

TEST(RenderedPages, DocumentsWithByteCountedStreamsAreReported) {
  if (find_program("gs").empty() || find_program("groff").empty())
    GTEST_SKIP() << "Ghostscript (gs) or groff is not installed";
  temp_dir dir;
  const std::string page = std::string(RUVEK_SOURCE_DIR) + "/ruvek.1";
  ASSERT_EQ(run_command({"groff", "-man", "-Tps"}, 120, page, dir / "man.ps").status, 0);
  // An EPS file holds one page.
  for (const std::string device : {"ps2write", "eps2write"})
    ASSERT_EQ(run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                           "-sDEVICE=" + device,
                           device == "eps2write" ? "-dLastPage=1" : "-dFirstPage=1",
                           "-sOutputFile=" + (dir / device) + ".ps", dir / "man.ps"},
                          gs_limit)
                  .status,
              0)
        << device;
  // Both convert with --encode none (no line is left without a place to
  // cut), but their streams are read by byte count: the run says so after
  // the file. By default each is carried whole instead, bytes kept.
  for (const std::string device : {"ps2write", "eps2write"}) {
    for (bool crlf : {false, true}) {
      const std::string input = read_file(dir / device + ".ps");
      write_file(dir / "doc.ps", crlf ? with_crlf(input) : input);
      run_result conv = run_ruvek(dir.path, {"--encode", "none", "doc.ps", "doc.conv"});
      EXPECT_EQ(conv.status, 0) << device << "\n" << conv.console;
      EXPECT_NE(conv.console.find("Warning: doc.ps holds "), std::string::npos)
          << device;
      EXPECT_NE(conv.console.find("stream read by byte count"), std::string::npos)
          << device;
      run_result carried = run_ruvek(dir.path, {"doc.ps", "doc.auto"});
      EXPECT_EQ(carried.status, 0) << device << "\n" << carried.console;
      EXPECT_NE(carried.console.find(": carried whole as ASCII85 data.\n"), std::string::npos)
          << device << carried.console;
      EXPECT_EQ(run_ruvek(dir.path, {"--decode", "doc.auto", "doc.back"}).status, 0) << device;
      EXPECT_TRUE(read_file(dir / "doc.back") == read_file(dir / "doc.ps")) << device;
    }
  }
  // ps2write's streams are read by their byte counts, so even the change
  // to CR LF line ends alone changes what its file draws.
  std::string log;
  const std::string lf = dir / "ps2write.ps", crlf = dir / "crlf.ps";
  write_file(crlf, with_crlf(read_file(lf)));
  EXPECT_NE(render(lf, dir.path, "lf", log), render(crlf, dir.path, "crlf", log));
}

TEST(RenderedPages, SmallProgramsPrintWhatTheRulesSay) {
  if (find_program("gs").empty())
    GTEST_SKIP() << "Ghostscript (gs) is not installed: nothing was run";
  struct row {
    const char* label;
    std::string program;
    std::string before;        // what gs prints for the input
    std::string after_starts;  // how what it prints for the output begins
    std::vector<std::string> options;
  };
  const std::string words = [] {
    std::string s;
    for (int i = 0; i < 18; ++i) s += "word ";
    return s;
  }();
  // 200 bytes as 400 hex digits on one line, ended by the filter's '>'.
  std::string hex_data;
  int hex_sum = 0;
  for (int i = 0; i < 200; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", i * 37 % 256);
    hex_data += two;
    hex_sum += i * 37 % 256;
  }
  const std::string end_line =
      "{ currentfile 80 string readline pop (%END) eq = } exec\r\n%END\r\n";
  const std::string comment_data =
      "{ currentfile 80 string readline pop dup length 0 gt { 0 get 37 eq } { pop false } "
      "ifelse = } exec\r\n%x\r\n";
  const std::string tab_data = "{ currentfile 3 string readstring pop == } exec\r\na\tb\r\n";
  const row rows[] = {
      // What the rules keep.
      {"a cut inside a string ends with a backslash",
       "(" + words + ") length =\r\n", "90\n", "90\n", {}},
      {"the same with LF line ends", "(" + words + ") length =\n", "90\n", "90\n", {}},
      {"a tab and a lone CR inside a string", "(a\tb\rc) ==\n", "(a\\tb\\nc)\n",
       "(a\\tb\\nc)\n", {}},
      {"a % inside ASCII85 text", "<~%!!!!~> length =\r\n", "4\n", "4\n", {}},
      {"ASCII85 data after a lone CR",
       "{ currentfile /ASCII85Decode filter 8 string readstring pop == } exec\r"
       "%!!!!s8W-!~>\r\n(next) =\r\n",
       "(\\fr\\022\\304\\377\\377\\377\\377)\nnext\n",
       "(\\fr\\022\\304\\377\\377\\377\\377)\nnext\n", {"--encode", "none"}},
      {"a string that ends in an escaped backslash",
       "(\\\\) = % ))\r\n(50%) =\r\n", "\\\n50%\n", "\\\n50%\n", {}},
      {"hex data ended by '>' is cut and reads the same",
       "{ currentfile /ASCIIHexDecode filter 200 string readstring pop\r\n"
       "  0 exch { add } forall = } exec\r\n" + hex_data + ">\r\n(next) =\r\n",
       std::to_string(hex_sum) + "\nnext\n", std::to_string(hex_sum) + "\nnext\n", {}},
      {"a data line that looks like a comment, with --keep-comments", end_line,
       "true\n", "true\n", {"--keep-comments", "--encode", "none"}},
      {"a data line that begins with the mark a string holds stays", end_line, "true\n",
       "true\n", {"--encode", "none"}},
      {"data run at once, with blanks in its lines",
       "currentfile /ASCII85Decode filter cvx exec\r\n"
       "-usHJ+CT@ 7Df0&r.3Lbr3?U %1+CSek+?]~>\r\n(next) =\r\n",
       "run at once\n19\nnext\n", "run at once\n19\nnext\n", {}},
      // Data read at once is carried whole by the default.
      {"a data line that looks like a comment, with no mark, carried whole", comment_data,
       "true\n", "true\n", {}},
      {"data read by readstring, carried whole", tab_data, "(a\\tb)\n", "(a\\tb)\n", {}},
      // What they do not, in text records.
      {"a data line that looks like a comment, with no mark, is removed", comment_data,
       "true\n", "false\n", {"--encode", "none"}},
      {"a comment line inside an ASCII85 watch is taken for data and cut",
       "/ASCII85Decode pop\r\n%" + std::string(80, '-') + "\r\n(ok) =\r\n", "ok\n",
       "Error: /undefined", {}},
      {"data read by readstring loses its tabs", tab_data, "(a\\tb)\n", "(a b)\n",
       {"--encode", "none"}},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "demo.ps", r.program);
    std::vector<std::string> args = r.options;
    args.push_back("demo");
    run_result conv = run_ruvek(dir.path, args);
    ASSERT_EQ(conv.status, 0) << r.label << "\n" << conv.console;
    EXPECT_EQ(gs_prints(dir / "demo.ps"), r.before) << r.label;
    const std::string after = gs_prints(dir / "demo.out");
    EXPECT_EQ(after.substr(0, r.after_starts.size()), r.after_starts)
        << r.label << "\n" << after;
  }
}

TEST(RenderedPages, AnEpsFileWithoutShowpageKeepsItsHeader) {
  // Ghostscript draws an EPS file without showpage only after its
  // "%!PS-Adobe-... EPSF-..." line, which stays in both modes.
  if (find_program("gs").empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  temp_dir dir;
  write_file(dir / "eps.ps",
             "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
             "0 0 moveto 9 9 lineto stroke\r\n");
  std::string log;
  const std::vector<std::string> before = render(dir / "eps.ps", dir.path, "in", log);
  ASSERT_EQ(before.size(), 1u) << log;
  for (bool keep : {false, true}) {
    std::vector<std::string> args;
    if (keep) args.push_back("--keep-comments");
    args.insert(args.end(), {"eps.ps", "eps.out"});
    ASSERT_EQ(run_ruvek(dir.path, args).status, 0);
    const std::vector<std::string> after =
        render(dir / "eps.out", dir.path, keep ? "kept" : "out", log);
    EXPECT_EQ(after, before) << (keep ? "comments kept" : "comments removed") << log;
  }
}

TEST(RenderedPages, InLineDataEndedByAPercentLineKeepsIt) {
  // Ghostscript's alignment page reads its text lines from the file up to a
  // line "%END", the mark of its string "(%END)": the line stays, so gs
  // stops reading there (without it, it read on past the text to the end
  // of the file and looped forever).
  std::string found;
  if (fs::exists("/usr/share/ghostscript"))
    for (const auto& version : fs::directory_iterator("/usr/share/ghostscript"))
      if (fs::exists(version.path() / "lib/align.ps"))
        found = (version.path() / "lib/align.ps").string();
  if (found.empty()) GTEST_SKIP() << "Ghostscript's lib/align.ps is not installed";
  temp_dir dir;
  const std::string input = with_crlf(read_file(found));
  write_file(dir / "align.ps", input);
  run_result conv = run_ruvek(dir.path, {"align"});
  ASSERT_EQ(conv.status, 0);
  const std::string output = read_file(dir / "align.out");
  EXPECT_NE(input.find("\r\n%END\r\n"), std::string::npos);
  EXPECT_NE(output.find("\r\n%END\r\n"), std::string::npos);
  EXPECT_NE(output.find("(%END) eq"), std::string::npos);
}
