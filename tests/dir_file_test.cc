/*
 * Checks how a directory file, a text list of input names, is told apart from PostScript and then
 * worked through pair by pair. The first two tests hand detect_dir_file a stream of literal bytes
 * and look at the mode it sets, where it leaves the stream and what the console shows. The last
 * test plays a whole list in a scratch folder: parse_run opens the first input and output, and
 * next_dir_entry puts each later pair in the same two records until it returns 0.
 */
#include "files/dir_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

#include "files/output_file.h"
#include "support/console_capture.h"
#include "support/run_files.h"
#include "support/scratch_dir.h"

namespace {

using pair_list = std::vector<std::pair<std::string, std::string>>;

// A captured DOS listing as dir writes it, and the same piped through sort.
const char unsorted_listing[] =
    " Volume in drive C is DISK1\r\n"
    " Directory of  C:\\CHARTS\r\n"
    "\r\n"
    "CHART    PS      1234   3-04-91  10:22a\r\n"
    "FLOW     PS      5678   3-04-91  10:23a\r\n"
    "        2 File(s)   1234567 bytes free\r\n";
// Sorting puts the blank line and the lines that begin with spaces ahead of the letters. The count
// line so comes before the Directory line and the Volume line after it, the reverse of the plain
// listing, while the entries still follow the Directory line.
const char sorted_listing[] =
    "\r\n"
    "        2 File(s)   1234567 bytes free\r\n"
    " Directory of  C:\\CHARTS\r\n"
    " Volume in drive C is DISK1\r\n"
    "CHART    PS      1234   3-04-91  10:22a\r\n"
    "FLOW     PS      5678   3-04-91  10:23a\r\n";

// Reads from the stream's present position, not from its start, so the result shows how far the
// code under test has read. The int keeps a byte of 0xFF distinct from EOF.
std::string rest_of(std::FILE* f) {
  std::string rest;
  for (int c; (c = std::getc(f)) != EOF;) rest += static_cast<char>(c);
  return rest;
}

}  // namespace

TEST(DirFile, RecognisesDirectoryFiles) {
  struct row {
    std::string bytes;
    int dir_mode;
    std::string rest;  // what a directory file has left to read
  };
  // Detection stops after the first CR or LF that ends the Directory line. With CR LF the CR is
  // gone and the LF is still unread, so the rest starts at that LF; with LF alone, as in the "of
  // lists" row, it starts at "alpha".
  const std::string unsorted_rest =
      std::string(unsorted_listing).substr(std::string(unsorted_listing).find("\n\r\nCHART"));
  const std::string sorted_rest =
      std::string(sorted_listing).substr(std::string(sorted_listing).find("\n Volume"));
  // The word Directory need only begin its line, in either case, so "DIRECTORYx" counts. A count
  // has at most three digits and shares its line with "File(s)": "1234 File(s)" and "12" on a line
  // of its own both make the input PostScript.
  const row rows[] = {
      {"%!PS-Adobe-2.0\r\nshowpage\r\n", 0, ""},
      {"directory\r\nalpha\r\n", 1, "\nalpha\r\n"},
      {" \r\n\t DiReCtOrY of lists\nalpha\n", 1, "alpha\n"},
      {"DIRECTORYx\r\n", 1, "\n"},
      {"volume in\r\nDIRECTORY\r\n", 1, "\n"},
      {unsorted_listing, 1, unsorted_rest},
      {sorted_listing, 1, sorted_rest},
      // Counts of one, two and three digits.
      {"  12 File(s)\r\n 123 File(s) x\r\n1 File(s)\r\nDirectory\r\n", 1, "\n"},
      // Any other line ahead of the Directory line makes plain PostScript.
      {" Volume in drive C is DISK1\r\n Volume Serial Number is 1A2B\r\n"
       " Directory of  C:\\\r\n", 0, ""},
      {"     1234 File(s)\r\n Directory of  C:\\\r\n", 0, ""},
      {"12\nFile(s) x\nDirectory\n", 0, ""},
      {"Volume in drive C\r\n%!PS-Adobe\r\n", 0, ""},
  };
  for (const row& r : rows) {
    console_capture console;
    file_rec input{stream_of(r.bytes), "in.ps"}, directory;
    // Neither 0 nor 1, so a call that leaves the mode unset fails the row.
    int dir_mode = -1;
    std::string ahead;
    ASSERT_TRUE(detect_dir_file(input, directory, dir_mode, ahead)) << r.bytes;
    EXPECT_EQ(dir_mode, r.dir_mode) << r.bytes;
    EXPECT_EQ(console.text(), "");
    if (r.dir_mode) {
      // Both records hold the one stream, which is why the single fclose below is enough and a
      // second one through directory would be wrong.
      EXPECT_EQ(directory.stream, input.stream);
      EXPECT_EQ(directory.name, "in.ps");
      EXPECT_EQ(rest_of(input.stream), r.rest) << r.bytes;
    } else {
      EXPECT_EQ(directory.stream, nullptr);
      EXPECT_EQ(rest_of(input.stream), r.bytes);  // rewound
      EXPECT_EQ(ahead, "");
    }
    std::fclose(input.stream);
  }
}

// White space alone, or a directory file's head with nothing after it, is
// empty; an input that ends within nine characters of its first that is
// not white space is PostScript (no directory file is that short).
TEST(DirFile, ShortInputs) {
  const std::string empty[] = {
      "", " \r\n\t\f\v ", "DIRECTORY", "DIRECTORY  ", "Volume in drive C",
      " Volume in drive C\r\n   \r\n", "  2 File(s)",
  };
  for (const std::string& bytes : empty) {
    console_capture console;
    file_rec input{stream_of(bytes), "short.ps"}, directory;
    int dir_mode = 0;
    std::string ahead;
    // On failure the callee has closed the input and cleared its stream, so this loop has no
    // fclose, unlike the one for PostScript.
    EXPECT_FALSE(detect_dir_file(input, directory, dir_mode, ahead)) << bytes;
    EXPECT_EQ(console.text(), "\a\nInput file short.ps is empty!\n\n") << bytes;
    EXPECT_EQ(input.stream, nullptr);  // closed
    EXPECT_EQ(directory.stream, nullptr);
  }
  // "DIRECTOR" is one character short of the nine in "DIRECTORY", which counts as an empty
  // directory file above. In the "2 File(s)" row the count line is passed over and the four
  // characters of "show" decide.
  const std::string postscript[] = {
      "showpage", "abc", "  x\r\n y\r\n", "DIRECTOR", "   2 File(s)\r\nshow", "\t1 2 add\n",
  };
  for (const std::string& bytes : postscript) {
    console_capture console;
    file_rec input{stream_of(bytes), "short.ps"}, directory;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int dir_mode = 1;
    std::string ahead;
    EXPECT_TRUE(detect_dir_file(input, directory, dir_mode, ahead)) << bytes;
    EXPECT_EQ(dir_mode, 0) << bytes;
    EXPECT_EQ(console.text(), "") << bytes;
    EXPECT_EQ(rest_of(input.stream), bytes);  // rewound
    EXPECT_EQ(ahead, "");
    std::fclose(input.stream);
  }
}

// Whole directory runs: the command line, then each later pair as the
// conversion run asks for it.
TEST(DirFile, ListRuns) {
  struct row {
    std::string list_name, list;
    std::vector<std::string> extensions;
    std::vector<std::string> inputs;  // the files present
    pair_list pairs;                  // input, output, in order
    std::string console;
    // True where the run stopped at a file that would not open; false where the list was read to
    // its end or an output was refused.
    bool list_open_at_end;
  };
  const std::string not_entry =
      "\a\nDirectory file list.dat is empty or doesn't contain a valid input "
      "file name!\n\n";
  const std::string refused = "\a\nCannot allow infile = outfile\n\n";
  // A listed extension is dropped and the defaults tried in turn: gamma.eps opens gamma.ps, while
  // delta.eps opens delta.eps as there is no delta.ps. A given extension is tried as typed, then
  // in lower case, so .EPS finds both chart.EPS and flow.eps. With .PS and .ps, chart.PS goes to
  // chart.ps, but flow is found only as flow.ps, which would also be its output, and is refused.
  const row rows[] = {
      {"list.dat", "directory\r\nalpha\r\nBeta\r\n", {}, {"alpha.ps", "beta.ps"},
       {{"alpha.ps", "alpha.out"}, {"beta.ps", "beta.out"}}, "", false},
      {"list.dat", "DIRECTORY\r\ngamma.eps\r\ndelta.eps\r\n", {},
       {"gamma.ps", "delta.eps"},
       {{"gamma.ps", "gamma.out"}, {"delta.eps", "delta.out"}}, "", false},
      {"tmp.dat", unsorted_listing, {".EPS", ".FOO"}, {"chart.EPS", "flow.eps"},
       {{"chart.EPS", "chart.FOO"}, {"flow.eps", "flow.FOO"}}, "", false},
      {"tmp.dat", sorted_listing, {".EPS", ".FOO"}, {"chart.EPS", "flow.eps"},
       {{"chart.EPS", "chart.FOO"}, {"flow.eps", "flow.FOO"}}, "", false},
      {"list.dat", "DIRECTORY\r\nmy-file\r\n", {}, {"my.ps"},
       {{"my.ps", "my.out"}}, "", false},
      {"list.dat", "DIRECTORY\nalpha\nBeta\n2001\ngamma", {},
       {"alpha.ps", "beta.ps", "2001.ps", "gamma.ps"},
       {{"alpha.ps", "alpha.out"}, {"beta.ps", "beta.out"},
        {"2001.ps", "2001.out"}, {"gamma.ps", "gamma.out"}}, "", false},
      // A listing of two directories names the second Directory line.
      {"tmp.dat",
       " Directory of  C:\\A\r\n\r\nCHART    PS      1234   3-04-91\r\n"
       "        1 File(s)\r\n\r\n Directory of  C:\\B\r\n\r\n"
       "FLOW     PS      5678   3-04-91\r\n        1 File(s)\r\n",
       {}, {"chart.ps", "directory.ps", "flow.ps"},
       {{"chart.ps", "chart.out"}, {"directory.ps", "directory.out"},
        {"flow.ps", "flow.out"}}, "", false},
      // Dot entries have an empty base; ".." is no file to read.
      {"tmp.dat",
       " Directory of  C:\\CHARTS\r\n\r\n.            <DIR>      3-04-91\r\n"
       "..           <DIR>      3-04-91\r\nCHART    PS      1234   3-04-91\r\n",
       {}, {".ps", "chart.ps"}, {{".ps", ".out"}},
       "\a\n* * * openfile: Unable to open ..: Is a directory * * * \n\n", true},
      {"list.dat", "DIRECTORY\r\nalpha\r\nmissing\r\nbeta\r\n", {},
       {"alpha.ps", "beta.ps"}, {{"alpha.ps", "alpha.out"}},
       "\a\n* * * openfile: Unable to open missing.ps: No such file or directory * * * \n\n", true},
      {"list.dat", "DIRECTORY\r\nalpha\r\nadir\r\nbeta\r\n", {},
       {"alpha.ps", "adir.ps", "beta.ps"}, {{"alpha.ps", "alpha.out"}},
       "\a\n* * * openfile: Unable to open adir.out: Is a directory * * * \n\n", true},
      {"list.dat", "DIRECTORY\r\n\r\n  \r\n", {}, {}, {}, not_entry, false},
      {"list.dat", "DIRECTORY\r\n Volume x\r\n  12 File(s)\r\n", {}, {}, {},
       not_entry, false},
      {"list.dat", "DIRECTORY\r\nmissing\r\nalpha\r\n", {}, {"alpha.ps"}, {},
       "\a\n* * * openfile: Unable to open missing.ps: No such file or directory * * * \n\n"
       "\n1 listed file was not converted: alpha.ps\n", true},
      // A later output over its own input or over the list is refused and
      // ends the run there.
      {"list.dat", "DIRECTORY\r\nchart\r\nflow\r\nlast\r\n", {".PS", ".ps"},
       {"chart.PS", "flow.ps", "last.ps"}, {{"chart.PS", "chart.ps"}}, refused,
       false},
      {"self.dat", "DIRECTORY\r\nalpha\r\nself\r\nlast\r\n", {".eps", ".dat"},
       {"alpha.eps", "self.eps", "last.eps"}, {{"alpha.eps", "alpha.dat"}},
       refused, false},
  };
  for (const row& r : rows) {
    scratch_dir dir;
    // A folder in the place of an output makes its opening fail, which the adir row needs.
    mkdir("adir.out", 0777);
    write_file(r.list_name, r.list);
    // Each input holds its own name, so reading it back proves which file was opened.
    for (const std::string& name : r.inputs) write_file(name, "%" + name);
    std::vector<std::string> args{r.list_name};
    args.insert(args.end(), r.extensions.begin(), r.extensions.end());

    parsed_run run = parse_run(args);
    std::string console = run.console;
    pair_list pairs;
    // Without a first pair the loop is skipped and pairs stays empty; the messages are then those
    // parse_run captured.
    if (run.result) {
      EXPECT_EQ(run.dir_mode, 1);
      for (;;) {
        // The names are noted first because next_dir_entry overwrites both records.
        pairs.push_back({run.input.name, run.output.name});
        EXPECT_EQ(rest_of(run.input.stream), "%" + run.input.name);
        std::fputs("out", run.output.stream);
        std::fclose(run.input.stream);
        // Leaves no pointer to a closed stream in the record for the calls that follow.
        run.input.stream = nullptr;
        EXPECT_EQ(commit_output(run.output), 1);
        console_capture capture;
        int list_done = -1;
        // Returns 0 at the end of the list, on a refusal and on a failed open alike; the console
        // text and the list's stream tell these apart.
        const int more = next_dir_entry(
            run.directory, run.names.list, run.input, run.output, ftype_binary,
            run.names.default_in_ext, run.names.in_base, run.names.out_ext,
            run.names.listed, list_done);
        console += capture.text();
        if (!more) break;
      }
    }
    EXPECT_EQ(pairs, r.pairs) << r.list;
    EXPECT_EQ(console, r.console) << r.list;
    // Has to come before close_run, since it looks at what the run itself left open.
    EXPECT_EQ(run.directory.stream != nullptr, r.list_open_at_end) << r.list;
    close_run(run);
    // Every file was read, never written, and every output written once.
    EXPECT_EQ(read_file(r.list_name), r.list);
    // Covers the refused pair too: flow.ps must still hold "%flow.ps", so the refusal came before
    // anything was written over it.
    for (const std::string& name : r.inputs)
      EXPECT_EQ(read_file(name), "%" + name) << name;
    for (const auto& [in, out] : pairs) EXPECT_EQ(read_file(out), "out") << out;
  }
}
