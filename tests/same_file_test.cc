/*
 * Checks the guard that keeps a run from writing over a file it reads, using real files plus a
 * symbolic and a hard link to the input. Rows ask output_allowed about one name while the input
 * streams are open, and compare both the answer and the console text.
 */
#include "files/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/console_capture.h"
#include "support/scratch_dir.h"

TEST(SameFile, RefusesTheInputAndTheListUnderAnySpelling) {
  struct row {
    std::string out_name;
    bool with_directory;
    int allowed;
  };
  const row rows[] = {
      {"other.out", true, 1},
      {"new.out", true, 1},       // not there yet
      {"in.ps", false, 0},
      {"./in.ps", false, 0},
      {"link.out", false, 0},     // a symbolic link to in.ps
      {"hard.out", false, 0},     // a second name of in.ps
      {"list.dat", false, 1},     // only a directory run reads the list
      {"list.dat", true, 0},
      {"./list.dat", true, 0},
      {"gone.ps", true, 0},       // the input's name, though it is gone
  };
  scratch_dir dir;
  write_file("in.ps", "in");
  write_file("other.out", "other");
  write_file("list.dat", "DIRECTORY\r\n");
  ASSERT_EQ(symlink("in.ps", "link.out"), 0);
  ASSERT_EQ(link("in.ps", "hard.out"), 0);
  file_rec input{std::fopen("in.ps", "rb"), "in.ps"};
  file_rec directory{std::fopen("list.dat", "rb"), "list.dat"};
  // There is no stream and no file behind this record, so only the name can match.
  file_rec gone{nullptr, "gone.ps"};
  // Taken once the set-up is complete, so the comparison at the end shows if asking created or
  // removed a file.
  const std::vector<std::string> names = dir.names();
  for (const row& r : rows) {
    // A new capture for each row keeps earlier messages out of the comparison.
    console_capture console;
    const file_rec& in = r.out_name == "gone.ps" ? gone : input;
    EXPECT_EQ(output_allowed(r.out_name, in, r.with_directory ? &directory : nullptr),
              r.allowed)
        << r.out_name;
    EXPECT_EQ(console.text(),
              r.allowed ? "" : "\a\nCannot allow infile = outfile\n\n")
        << r.out_name;
  }
  EXPECT_EQ(dir.names(), names);
  EXPECT_EQ(read_file("other.out"), "other");
  std::fclose(input.stream);
  std::fclose(directory.stream);
}
