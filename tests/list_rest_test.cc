// What a directory run that stops early leaves: counted from the list, and
// said by the built ruvek in one line, quiet or not, one job or several.
#include "files/list_rest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

TEST(ListRest, CountsTheEntriesFromAPositionOn) {
  console_capture console;
  dir_list list{"DIRECTORY\r\nalpha\r\n\r\nbeta.eps\r\ngamma\r\n", 0};
  list.at = list.text.find("alpha");
  const std::size_t after_alpha = list.text.find("\r\n\r\nbeta");
  struct row {
    std::size_t at;
    std::size_t count;
    std::string first;
  };
  const row rows[] = {
      {list.at, 3, "alpha.ps"},
      {after_alpha, 2, "beta.eps"},
      {list.text.size(), 0, ""},
  };
  for (const row& r : rows) {
    const list_rest rest = rest_of_list(list, r.at, ".ps");
    EXPECT_EQ(rest.count, r.count) << r.at;
    EXPECT_EQ(rest.first, r.first) << r.at;
  }
  EXPECT_EQ(list.at, list.text.find("alpha"));  // left where it was
  EXPECT_EQ(console.text(), "");
}

// The list of the issue: 28 names, the sixth missing. Every way of running
// it converts the five before and says what it left; so does --each, which
// goes on after a failure and ends by counting the failures.
TEST(ListRest, AListThatStopsSaysWhatItLeft) {
  temp_dir dir;
  std::string list = "DIRECTORY\n";
  for (int i = 1; i <= 28; ++i) {
    const std::string name = i == 6 ? "nosuch" : "f" + std::to_string(i < 6 ? i : i - 1);
    list += name + "\n";
    if (i != 6) write_file(dir / (name + ".ps"), "1 2 add\n");
  }
  write_file(dir / "list.dat", list);
  const std::string left = "22 listed files were not converted, from f6.ps on";
  struct row {
    std::vector<std::string> options;
    std::string said;  // the line, as the run says it
  };
  const row rows[] = {
      {{}, "\n" + left + "\n"},
      {{"-q"}, "ruvek: " + left + "\n"},
      {{"--jobs", "4"}, "\n" + left + "\n"},
      {{"-q", "-j4"}, "ruvek: " + left + "\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.options.empty() ? "" : r.options[0]);
    for (int i = 1; i <= 27; ++i) std::remove((dir / ("f" + std::to_string(i) + ".out")).c_str());
    std::string shell = "cd \"$0\" && \"$1\"";
    for (const std::string& o : r.options) shell += " " + o;
    const command_result got =
        run_command({"sh", "-c", shell + " list.dat 2>&1", dir.path, RUVEK_BINARY}, 60);
    EXPECT_EQ(got.status, 1);
    EXPECT_NE(got.output.find(r.said), std::string::npos) << got.output;
    for (int i = 1; i <= 27; ++i)
      EXPECT_EQ(read_file(dir / ("f" + std::to_string(i) + ".out")) != "", i <= 5) << i;
  }
  // --each: every other file converted, and the failures counted.
  for (const char* quiet : {"", " -q"}) {
    const command_result got = run_command(
        {"sh", "-c", std::string("cd \"$0\" && \"$1\"") + quiet + " --each f1 nosuch f2 gone 2>&1",
         dir.path, RUVEK_BINARY},
        60);
    EXPECT_EQ(got.status, 1) << quiet;
    EXPECT_NE(got.output.find(*quiet ? "ruvek: 2 of 4 named files failed\n"
                                     : "\n2 of 4 named files failed\n\a\n\nDone\n"),
              std::string::npos)
        << got.output;
  }
  const command_result fine = run_command(
      {"sh", "-c", "cd \"$0\" && \"$1\" --each f1 f2 2>&1", dir.path, RUVEK_BINARY}, 60);
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.output.find("failed"), std::string::npos);
}
