/*
 * Checks how openfile treats the stream in a file_rec for refused, successful and failed opens,
 * and what it prints for each. A request with a bad type or mode leaves the stream as it was,
 * while a file that can't be opened sets it to null. Each test creates its scratch_dir before
 * touching any file, since the names used are relative.
 */
#include "files/openfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/console_capture.h"
#include "support/scratch_dir.h"

TEST(Openfile, RefusedRequestsLeaveTheStreamAlone) {
  struct row {
    int ftype, mode;
    const char* message;
  };
  const char* const type = "\a\n* * * openfile: Illegal file type! * * *\n\n";
  const char* const read_write =
      "\a\n* * * openfile: Illegal read/write request! * * *\n\n";
  const char* const mode = "\a\n* * * openfile: Illegal mode request! * * *\n\n";
  // The type is checked before the mode: {2, 7} is wrong in both and gets the type message. A bad
  // mode is worded by type, so 3 gives one message for type 0 and another for type 1.
  const row rows[] = {
      {2, 0, type},  {-1, 1, type},      {2, 7, type},
      {0, 3, read_write}, {0, -1, read_write},
      {1, 3, mode},  {1, -1, mode},
  };
  scratch_dir dir;
  std::FILE* sentinel = stream_of("");
  for (const row& r : rows) {
    console_capture console;
    file_rec rec{sentinel, "new.txt"};
    EXPECT_FALSE(openfile(rec, r.ftype, r.mode));
    EXPECT_EQ(rec.stream, sentinel);
    EXPECT_EQ(console.text(), r.message) << r.ftype << " " << r.mode;
  }
  // Mode 1 creates absent files, so an empty folder shows that {-1, 1} was refused before any
  // open.
  EXPECT_TRUE(dir.names().empty());
  std::fclose(sentinel);
}

TEST(Openfile, ModesReadTruncateAndAppend) {
  scratch_dir dir;
  for (int ftype : {ftype_text, ftype_binary}) {
    console_capture console;
    write_file("f", "old\r\n");

    file_rec rec{nullptr, "f"};
    ASSERT_TRUE(openfile(rec, ftype, mode_read));
    EXPECT_EQ(std::getc(rec.stream), 'o');
    EXPECT_EQ(std::fputc('x', rec.stream), EOF);  // not open for writing
    std::fclose(rec.stream);

    // Appending comes before mode_write, which would empty the file and leave no old text to keep.
    ASSERT_TRUE(openfile(rec, ftype, mode_append));
    std::fputs("more", rec.stream);
    std::fclose(rec.stream);
    EXPECT_EQ(read_file("f"), "old\r\nmore");

    ASSERT_TRUE(openfile(rec, ftype, mode_write));
    EXPECT_EQ(read_file("f"), "");
    std::fputs("new", rec.stream);
    std::fclose(rec.stream);
    EXPECT_EQ(read_file("f"), "new");

    // Writing and appending create a file that is not there.
    for (int mode : {mode_write, mode_append}) {
      file_rec fresh{nullptr, "fresh" + std::to_string(mode)};
      ASSERT_TRUE(openfile(fresh, ftype, mode));
      std::fclose(fresh.stream);
      EXPECT_EQ(read_file(fresh.name), "");
    }
    // Removed so that the second file type also has to create them.
    std::remove("fresh1");
    std::remove("fresh2");
    EXPECT_EQ(console.text(), "");
  }
}

TEST(Openfile, UnopenableFilesAreNamedWhole) {
  scratch_dir dir;
  mkdir("adir", 0777);
  // 209 characters, which the message must repeat uncut.
  const std::string long_name = "nodir/" + std::string(200, 'n') + ".ps";
  const std::string no_such = "No such file or directory";
  struct row {
    std::string name;
    int mode;
    std::string why;  // after the name
  };
  const row rows[] = {
      {"missing.ps", mode_read, no_such},
      {"adir", mode_read, "Is a directory"},  // a directory holds no text to read
      {"adir", mode_write, "Is a directory"},
      {"adir", mode_append, "Is a directory"},
      {"nodir/x.out", mode_write, no_such},
      {long_name, mode_read, no_such},
      {long_name, mode_write, no_such},
  };
  for (const row& r : rows) {
    console_capture console;
    std::FILE* sentinel = stream_of("");
    file_rec rec{sentinel, r.name};
    EXPECT_FALSE(openfile(rec, ftype_binary, r.mode));
    EXPECT_EQ(rec.stream, nullptr);
    EXPECT_EQ(console.text(),
              "\a\n* * * openfile: Unable to open " + r.name + ": " + r.why +
                  " * * * \n\n");
    // Closed through the test's own pointer, as rec.stream is null by now.
    std::fclose(sentinel);
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"adir"});
}
