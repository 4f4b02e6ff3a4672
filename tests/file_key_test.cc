/*
 * Checks that the keys of two names meet when both lead to one file, by path, symbolic link or
 * hard link, even before that file exists.
 */
#include "files/file_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/console_capture.h"
#include "support/scratch_dir.h"

TEST(FileKey, NamesOfOneFileMeetAndOthersDoNot) {
  scratch_dir dir;
  mkdir("sub", 0777);
  write_file("a.ps", "a");
  write_file("b.ps", "b");
  ASSERT_EQ(symlink("a.ps", "to_a"), 0);
  ASSERT_EQ(symlink("sub/new.out", "to_new"), 0);  // a link to no file yet
  // A chain of two links: its row meets sub/new.out only if both are followed to the missing end.
  ASSERT_EQ(symlink("to_new", "to_to_new"), 0);
  // No symbolic link joins these two paths, so only the file's own identity can make them meet.
  ASSERT_EQ(link("b.ps", "hard_b"), 0);
  struct row {
    const char *one, *other;
    int meet;
  };
  const row rows[] = {
      {"a.ps", "a.ps", 1},          {"a.ps", "./a.ps", 1},
      {"a.ps", "to_a", 1},          {"a.ps", "sub/../a.ps", 1},
      {"b.ps", "hard_b", 1},        {"sub/new.out", "to_new", 1},
      {"to_to_new", "sub/new.out", 1}, {"missing", "./missing", 1},
      {"a.ps", "b.ps", 0},          {"missing", "Missing", 0},
      {"to_new", "a.ps", 0},        {"sub/new.out", "new.out", 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(keys_meet(key_of(r.one), key_of(r.other)), r.meet) << r.one << " " << r.other;
  // A name whose folder is not there cannot be told: it meets everything.
  EXPECT_EQ(key_of("nofolder/x").path, "");
  EXPECT_EQ(keys_meet(key_of("nofolder/x"), key_of("a.ps")), 1);
}
