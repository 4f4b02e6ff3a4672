// Runs of the built ruvek on hostile inputs, names and directory lists: each
// ends with a clear message and its documented status, and leaves every file
// it should not touch as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "support/console_capture.h"
#include "support/visible_text.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const std::string closing =
    "\n\xC8" + std::string(59, '\xCD') + "\xBC\n";  // code page 437
// Ends the console of a directory run that returns 0, whether its list was worked through or a
// later entry stopped it.
const std::string done = "\a\n\nDone\n";
const std::string same_name = "\a\nCannot allow infile = outfile\n\n";

// "Unable to open" with the name and why.
// The line after a directory run that stops with one listed file left.
std::string one_left(const std::string& name) {
  return "\n1 listed file was not converted: " + name + "\n";
}

std::string unable(const std::string& name, const std::string& why) {
  return "\a\n* * * openfile: Unable to open " + name + ": " + why + " * * * \n\n";
}

std::string break_tail(std::int64_t line, const std::string& piece) {
  return "\a\n\nError!\nUnable to break input line number " +
         std::to_string(line) +
         " into pieces less than 80 bytes!\nOffending piece of text is\n" +
         piece + "\nCheck last line of output file for context.\n";
}

bool ends_with(const std::string& text, const std::string& tail) {
  // The size check must come first: the sizes are unsigned, and for a shorter text the difference
  // would wrap and make compare throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target does
  // not.
  return lstat(path.c_str(), &st) == 0;
}

// Counts matches that do not overlap. `word` must not be empty, or the search would find it at the
// same place for ever.
std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos;
       at += word.size())
    ++n;
  return n;
}

// A run of one input, checked against the reference reading: the records
// and their counts, or the break error with the records before it.
void expect_converted_as_read(const std::string& label, const std::string& input) {
  temp_dir dir;
  write_file(dir / "in.ps", input);
  const reference_result want = reference_conversion(input);
  // The text path itself: by default a file with binary bytes is carried whole.
  run_result r = run_ruvek(dir.path, {"--encode", "none", "in"});
  EXPECT_EQ(read_file(dir / "in.ps"), input) << label;
  const std::string out = read_file(dir / "in.out");
  EXPECT_TRUE(out == want.output) << label << ": output differs";
  if (want.broken) {
    EXPECT_EQ(r.status, 1) << label;
    // The console is not UTF-8 here: C0 and C1 controls are shown visibly.
    EXPECT_TRUE(ends_with(r.console, break_tail(want.break_line + 1,
                                                visible_text_for(want.offending, false))))
        << label;
  } else {
    EXPECT_EQ(r.status, 0) << label;
    char row[120];
    std::snprintf(row, sizeof row, "Input line: %-5lld  Output line: %-5lld",
                  static_cast<long long>(want.in_lines),
                  static_cast<long long>(want.out_lines));
    EXPECT_NE(r.console.find(row), std::string::npos) << label;
  }
}

// Bytes from a fixed sequence, so every run sees the same input.
std::string random_bytes(std::uint32_t seed, std::size_t size, int blank_percent) {
  // The steps below can never leave the state 0, and the + 1 keeps a seed of 0 from starting
  // there.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  std::string s(size, '\0');
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The remainder modulo 100 decides whether a blank is put in; otherwise bits 24 to 31 of the
    // state give the byte. With a percentage of 0 blanks can still come up among the random bytes
    // themselves.
    c = static_cast<int>(x % 100) < blank_percent ? ' '
                                                  : static_cast<char>(x >> 24);
  }
  return s;
}

// The user that permission tests run as: the current one when it is not
// root (whose reads and writes pass over permissions), else nobody.
struct unprivileged {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  unprivileged() {
    // The group changes along with the user, so that root's group does not open files that the
    // user could not.
    if (uid == 0) uid = gid = 65534;
  }
};

}  // namespace

TEST(HostileInput, RandomBinaryBytesAreReportedAfterTheFile) {
  // Random bytes with blanks mixed in, over several fills: they convert into
  // records, or stop at text that cannot be cut; a converted file is
  // reported as holding binary bytes, after its closing line.
  struct row {
    const char* label;
    std::uint32_t seed;
    std::size_t size;
    int blank_percent;
  };
  const row rows[] = {
      {"random bytes", 1, 200000, 0},
      {"random bytes, other seed", 7, 5000, 0},
      {"random bytes with blanks", 3, 200000, 25},
      {"random bytes with blanks, other seed", 11, 130001, 30},
  };
  int converted = 0;
  for (const row& r : rows) {
    const std::string input = random_bytes(r.seed, r.size, r.blank_percent);
    temp_dir dir;
    write_file(dir / "in.ps", input);
    run_result got = run_ruvek(dir.path, {"--encode", "none", "in"});
    std::string out = read_file(dir / "in.out");
    if (got.status == 1) {
      ASSERT_GE(out.size(), 81u) << r.label;
      const std::string piece = out.substr(out.size() - 81, 80);
      EXPECT_NE(got.console.find("Offending piece of text is\n" + visible_text(piece) +
                                 "\nCheck last line of output file for context.\n"),
                std::string::npos)
          << r.label;
      out.resize(out.size() - 81);
    } else {
      EXPECT_EQ(got.status, 0) << r.label;
      ++converted;
      EXPECT_NE(got.console.find(closing + "Warning: in.ps holds binary bytes; "
                                           "its output will not draw the same. --encode "
                                           "ascii85 carries it whole.\n"),
                std::string::npos)
          << r.label;
    }
    for (std::size_t at = 0; at < out.size();) {
      std::size_t cr = out.find("\r\n", at);
      ASSERT_NE(cr, std::string::npos) << r.label << ": a record without CR LF";
      EXPECT_LE(cr - at, 79u) << r.label;
      at = cr + 2;
    }
  }
  EXPECT_GE(converted, 2);
}

TEST(HostileInput, RandomBinaryBytesAreCarriedWholeByDefault) {
  // Whether their text would convert or stop at a break, random bytes are
  // carried whole, and given back byte for byte.
  const std::pair<std::uint32_t, int> rows[] = {{1, 0}, {3, 25}, {7, 0}};
  for (const auto& [seed, blanks] : rows) {
    const std::string input = random_bytes(seed, 70000, blanks);
    temp_dir dir;
    write_file(dir / "in.ps", input);
    const run_result got = run_ruvek(dir.path, {"in"});
    EXPECT_EQ(got.status, 0) << seed;
    EXPECT_NE(got.console.find(closing + "Note: in.ps holds binary"), std::string::npos)
        << seed << got.console;
    EXPECT_EQ(run_ruvek(dir.path, {"--decode", "in.out", "back.ps"}).status, 0) << seed;
    EXPECT_TRUE(read_file(dir / "back.ps") == input) << seed;
  }
}

TEST(HostileInput, ASingleTenMegabyteLine) {
  const std::size_t size = 10u << 20;
  {
    // No blank: the first record cannot be broken.
    temp_dir dir;
    const std::string solid(size, 'x');
    write_file(dir / "solid.ps", solid);
    run_result r = run_ruvek(dir.path, {"solid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, break_tail(1, std::string(80, 'x'))));
    EXPECT_EQ(read_file(dir / "solid.out"), std::string(80, 'x') + "\n");
    EXPECT_EQ(fs::file_size(dir / "solid.ps"), size);
  }
  {
    // Words but no line end: records all the way through.
    std::string words;
    while (words.size() < size) words += "word" + std::to_string(words.size() % 997) + " ";
    expect_converted_as_read("ten megabytes of words", words);
  }
}

TEST(HostileInput, NulAnd0xFFBytesAreOrdinaryCharacters) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded NUL, where a plain C string would end. The 81
  // bytes of 0xFF are one more than fits a piece of 80, and "DIRECTOR" followed by 0xFF misses the
  // word DIRECTORY by one byte, so it must be converted as ordinary text.
  const std::pair<const char*, std::string> rows[] = {
      {"0xFF only", std::string(12, '\xff')},
      {"0xFF then a line end", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\r\n\xff"s},
      {"NULs among text", "a\0b\0c \xff\0\r\n\0\0\0 end\0"s},
      {"NULs in a string and a comment", "(a\0%b) % c\0d\r\n(x\0) \0\0\0\0"s},
      {"NUL only, short", std::string(30, '\0')},
      {"NUL only, too long to break", std::string(200, '\0')},
      {"0xFF only, too long to break", std::string(81, '\xff')},
      {"0xFF and NUL that look like a list", "DIRECTOR\xff\r\n\0\0\r\n"s},
  };
  for (const auto& [label, input] : rows) expect_converted_as_read(label, input);
}

TEST(HostileInput, AnEndlessInputStopsAtItsFirstRecord) {
  temp_dir dir;
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero.ps").c_str()), 0);
  // A device is never spooled to be read again: by default too, the break.
  run_result r = run_ruvek(dir.path, {"zero"});
  EXPECT_EQ(r.status, 1);
  // The NULs of the offending text are shown as "^@".
  std::string shown;
  for (int i = 0; i < 80; ++i) shown += "^@";
  EXPECT_TRUE(ends_with(r.console, break_tail(1, shown)));
  EXPECT_EQ(read_file(dir / "zero.out"), std::string(80, '\0') + "\n");
}

TEST(HostileInput, DirectoriesWhereFilesBelong) {
  temp_dir dir;
  fs::create_directories(dir / "sub.ps");
  fs::create_directories(dir / "outdir.out");
  fs::create_directories(dir / "list.dat");
  write_file(dir / "a.ps", "alpha file\r\n");
  write_file(dir / "later.dat", "DIRECTORY\r\na\r\nsub\r\nz\r\n");
  write_file(dir / "first.dat", "DIRECTORY\r\nsub\r\na\r\n");
  write_file(dir / "z.ps", "zulu file\r\n");
  struct row {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  const row rows[] = {
      {{"sub"}, unable("sub.ps", "Is a directory"), 1},
      {{"list.dat"}, unable("list.dat", "Is a directory"), 1},
      {{"a", "outdir"}, unable("outdir.out", "Is a directory"), 1},
      {{"first.dat"}, unable("sub.ps", "Is a directory") + one_left("a.ps"), 1},
      // A later entry that cannot be opened ends the run early: "Done", but
      // status 1.
      {{"later.dat"}, unable("sub.ps", "Is a directory") + one_left("z.ps") + done, 1},
  };
  for (const row& r : rows) {
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, r.status) << r.args[0];
    EXPECT_TRUE(ends_with(got.console, r.message)) << r.args[0];
  }
  EXPECT_TRUE(fs::is_empty(dir / "outdir.out"));
  EXPECT_TRUE(fs::is_empty(dir / "sub.ps"));
  EXPECT_FALSE(exists(dir / "z.out"));
  EXPECT_EQ(read_file(dir / "a.out"), "alpha file\r\n\r\n");
}

TEST(HostileInput, UnreadableInputsAndUnwritableDirectories) {
  const unprivileged user;
  temp_dir dir;
  // The binary is copied where the user can surely run it.
  const std::string binary = dir / "ruvek";
  fs::copy_file(RUVEK_BINARY, binary);
  write_file(dir / "locked.ps", "locked file\r\n");
  write_file(dir / "locked.dat", "DIRECTORY\r\nok\r\n");
  write_file(dir / "ok.ps", "okay file\r\n");
  write_file(dir / "list.dat", "DIRECTORY\r\nok\r\nlocked\r\nz\r\n");
  write_file(dir / "z.ps", "zulu file\r\n");
  fs::create_directories(dir / "ro");
  for (const char* name : {"", "ruvek", "locked.ps", "locked.dat", "ok.ps",
                           "list.dat", "z.ps", "ro"})
    ASSERT_EQ(chown((dir / name).c_str(), user.uid, user.gid), 0) << name;
  chmod((dir / "locked.ps").c_str(), 0);
  chmod((dir / "locked.dat").c_str(), 0);
  chmod((dir / "ro").c_str(), 0555);

  struct row {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  const row rows[] = {
      {{"locked"}, unable("locked.ps", "Permission denied"), 1},
      {{"locked.dat"}, unable("locked.dat", "Permission denied"), 1},
      {{"ok", "ro/out"}, unable("ro/out.out", "Permission denied"), 1},
      {{"ok", "nodir/out"}, unable("nodir/out.out", "No such file or directory"), 1},
      {{"list.dat"}, unable("locked.ps", "Permission denied") + one_left("z.ps") + done, 1},
  };
  for (const row& r : rows) {
    run_result got = run_ruvek_as(user.uid, user.gid, binary, dir.path, r.args);
    if (got.status == cannot_switch_user)
      GTEST_SKIP() << "cannot run ruvek as an unprivileged user (uid "
                   << user.uid << ") here, so permissions cannot be tested";
    EXPECT_EQ(got.status, r.status) << r.args[0];
    EXPECT_TRUE(ends_with(got.console, r.message)) << r.args[0] << "\n" << got.console;
  }
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
  EXPECT_FALSE(exists(dir / "z.out"));
  EXPECT_FALSE(exists(dir / "locked.out"));
  EXPECT_EQ(read_file(dir / "ok.out"), "okay file\r\n\r\n");
  chmod((dir / "locked.ps").c_str(), 0600);
  EXPECT_EQ(read_file(dir / "locked.ps"), "locked file\r\n");
}

TEST(HostileInput, AFullDeviceEndsTheRunWithItsName) {
  // A large input fails at a record's write, not only at the final flush.
  const std::string big = random_bytes(5, 300000, 25);
  ASSERT_FALSE(reference_conversion(big).broken);
  {
    temp_dir dir;
    write_file(dir / "big.ps", big);
    ASSERT_EQ(symlink("/dev/full", (dir / "big.out").c_str()), 0);
    run_result r = run_ruvek(dir.path, {"big"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, closing + "\a\nError writing to big.out!  Disk full?\n"));
    EXPECT_EQ(read_file(dir / "big.ps"), big);
  }
  {
    // In a directory run the files before are whole, those after untouched.
    temp_dir dir;
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\nbig\r\nc\r\n");
    write_file(dir / "a.ps", "alpha file\r\n");
    write_file(dir / "big.ps", big);
    write_file(dir / "c.ps", "charlie file\r\n");
    ASSERT_EQ(symlink("/dev/full", (dir / "big.out").c_str()), 0);
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, closing + "\a\nError writing to big.out!  Disk full?\n" +
                                         one_left("c.ps")));
    EXPECT_EQ(read_file(dir / "a.out"), "alpha file\r\n\r\n");
    EXPECT_FALSE(exists(dir / "c.out"));
    EXPECT_EQ(read_file(dir / "list.dat"), "DIRECTORY\r\na\r\nbig\r\nc\r\n");
  }
}

TEST(HostileInput, NamesWithBlanksHighBytesAndGreatLength) {
  const std::string long_dir = std::string(100, 'd');
  const std::string deep = long_dir + "/" + long_dir + "/" + long_dir + "/f";
  const std::string base251(251, 'b'), base252(252, 'c');
  struct row {
    std::vector<std::string> args;
    std::string input, output;  // output "": it cannot be opened
    std::string shown;  // how the file box shows the input's base ("": as it is)
  };
  const row rows[] = {
      {{"my file"}, "my file.ps", "my file.out", ""},
      {{"in", "out put"}, "in.ps", "out put.out", ""},
      {{"caf\xc3\xa9"}, "caf\xc3\xa9.ps", "caf\xc3\xa9.out", ""},
      // Control characters are shown visibly; other high bytes as they are.
      {{"\xff\xfe\x01\tx"}, "\xff\xfe\x01\tx.ps", "\xff\xfe\x01\tx.out",
       "\xff\xfe^A^Ix"},
      {{deep}, deep + ".ps", deep + ".out", ""},  // a path of more than 255
      {{base251}, base251 + ".ps", base251 + ".out", ""},  // 255, the most
      {{base252}, base252 + ".ps", "", ""},  // an output name of 256
  };
  for (const row& r : rows) {
    temp_dir dir;
    fs::create_directories(dir / (long_dir + "/" + long_dir + "/" + long_dir));
    write_file(dir / r.input, "named file\r\n");
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(read_file(dir / r.input), "named file\r\n") << r.input;
    if (r.output.empty()) {
      EXPECT_EQ(got.status, 1) << r.input;
      const std::string name = r.args[0] + ".out";
      EXPECT_TRUE(ends_with(got.console, unable(name, "File name too long"))) << r.input;
      continue;
    }
    EXPECT_EQ(got.status, 0) << r.input;
    EXPECT_EQ(read_file(dir / r.output), "named file\r\n\r\n") << r.output;
    const std::string base = r.shown.empty() ? r.args[0] : r.shown;
    const std::string in_shown = r.shown.empty() ? r.input : base + ".ps";
    const std::string out_shown = r.shown.empty() ? r.output : base + ".out";
    EXPECT_NE(got.console.find("Input file:  " + in_shown + " "), std::string::npos)
        << r.input;
    EXPECT_NE(got.console.find("Output file:  " + out_shown + " "), std::string::npos)
        << r.output;
  }
  {
    // An input name longer than a file name may be.
    temp_dir dir;
    const std::string name(300, 'n');
    run_result r = run_ruvek(dir.path, {name});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, unable(name + ".ps", "File name too long")));
  }
  {
    // In a list a name ends at its first blank or other non-name character,
    // and a listed name too long to open ends the run there, early: status 1.
    temp_dir dir;
    const std::string too_long(300, 'l');
    write_file(dir / "list.dat", "DIRECTORY\r\nmy file\r\ncaf\xc3\xa9\r\n" +
                                     too_long + "\r\nz\r\n");
    write_file(dir / "my.ps", "mike file\r\n");
    write_file(dir / "caf.ps", "charlie file\r\n");
    write_file(dir / "z.ps", "zulu file\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir / "my.out"), "mike file\r\n\r\n");
    EXPECT_EQ(read_file(dir / "caf.out"), "charlie file\r\n\r\n");
    EXPECT_TRUE(ends_with(r.console, unable(too_long + ".ps", "File name too long") + one_left("z.ps") + done));
    EXPECT_FALSE(exists(dir / "z.out"));
  }
}

TEST(HostileInput, ADirectoryListOfTenThousandEntries) {
  temp_dir dir;
  std::string list = "DIRECTORY\r\n";
  auto name = [](int i) {
    char text[16];
    // Five digits with leading zeros give each name 6 characters: 42 becomes "e00042", and 16
    // bytes hold that with its NUL.
    std::snprintf(text, sizeof text, "e%05d", i);
    return std::string(text);
  };
  const int entries = 10000;
  for (int i = 0; i < entries; ++i) {
    list += name(i) + "\r\n";
    write_file(dir / (name(i) + ".ps"), "entry " + std::to_string(i) + "\r\n");
  }
  write_file(dir / "list.dat", list);
  run_result r = run_ruvek(dir.path, {"list.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(ends_with(r.console, closing + done));
  // One such heading per entry shows that no entry was skipped or taken twice, which the output
  // files alone would not tell.
  EXPECT_EQ(count_of(r.console, "Output file:  "), static_cast<std::size_t>(entries));
  // Mismatches are added up and checked once, so a general failure gives one number and not ten
  // thousand messages.
  int wrong = 0;
  for (int i = 0; i < entries; ++i)
    wrong += read_file(dir / (name(i) + ".out")) !=
             "entry " + std::to_string(i) + "\r\n\r\n";
  EXPECT_EQ(wrong, 0);
}

TEST(HostileInput, DirectoryListsThatWouldWriteOverTheirOwnFiles) {
  const std::string list_text = "DIRECTORY\r\na\r\nlist\r\n";
  struct row {
    const char* label;
    std::string list;
    std::vector<std::string> extensions;
    int status;
    std::string tail;                    // how the console ends
    std::vector<std::string> converted;  // outputs written, by base
    std::vector<std::string> absent;     // files never created
  };
  const row rows[] = {
      // The list names itself: it is read a second time, as an input.
      {"names itself", "DIRECTORY\r\na\r\nlist.dat\r\n", {}, 0, closing + done,
       {"a", "list"}, {}},
      // The outputs would be the list itself.
      {"output is the list, first pair", "DIRECTORY\r\nlist\r\na\r\n",
       {".ps", ".dat"}, 1, same_name + one_left("a.ps"), {}, {"a.dat"}},
      {"output is the list, later pair", list_text, {".ps", ".dat"}, 1,
       same_name + done, {"a"}, {}},
      // The outputs would be the inputs themselves.
      {"output extension is the input's", list_text, {".ps", ".ps"}, 1,
       same_name + one_left("list.ps"), {}, {"a.out", "list.out"}},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "list.dat", r.list);
    write_file(dir / "a.ps", "alpha file\r\n");
    write_file(dir / "list.ps", "lima file\r\n");
    std::vector<std::string> args{"list.dat"};
    args.insert(args.end(), r.extensions.begin(), r.extensions.end());
    run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, r.status) << r.label;
    EXPECT_TRUE(ends_with(got.console, r.tail)) << r.label << "\n" << got.console;
    EXPECT_EQ(read_file(dir / "list.dat"), r.list) << r.label;
    EXPECT_EQ(read_file(dir / "a.ps"), "alpha file\r\n") << r.label;
    EXPECT_EQ(read_file(dir / "list.ps"), "lima file\r\n") << r.label;
    const std::string out_ext = r.extensions.empty() ? ".out" : r.extensions[1];
    for (const std::string& base : r.converted) {
      const std::string input = base == "list" ? r.list : "alpha file\r\n";
      EXPECT_EQ(read_file(dir / (base + out_ext)),
                reference_conversion(input).output)
          << r.label << " " << base;
    }
    for (const std::string& name : r.absent)
      EXPECT_FALSE(exists(dir / name)) << r.label << " " << name;
  }
  {
    // A later entry's input would be an earlier pair's output: that pair is
    // refused before anything is written, and the listed file stays.
    temp_dir dir;
    write_file(dir / "list.dat", "DIRECTORY\r\nchart\r\nchart.out\r\n");
    write_file(dir / "chart.ps", "chart file\r\n");
    write_file(dir / "chart.out", "old\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, same_name + one_left("chart.out")));
    EXPECT_EQ(read_file(dir / "chart.out"), "old\r\n");
    EXPECT_EQ(read_file(dir / "chart.ps"), "chart file\r\n");
  }
  {
    // The same for a later pair, whose output an entry listed earlier names.
    temp_dir dir;
    write_file(dir / "list.dat", "DIRECTORY\r\nfirst\r\nb\r\nb.out\r\nc\r\n");
    write_file(dir / "first.ps", "first file\r\n");
    write_file(dir / "b.out", "listed\r\n");
    write_file(dir / "b.ps", "b file\r\n");
    write_file(dir / "c.ps", "c file\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console,
                          same_name + "\n2 listed files were not converted, from b.out on\n" + done))
        << r.console;
    EXPECT_EQ(read_file(dir / "b.out"), "listed\r\n");
    EXPECT_FALSE(exists(dir / "c.out"));
  }
}

TEST(HostileInput, ListEntriesNeverNameAPathOutsideTheFolder) {
  // A first character that is not a name character is not part of the
  // name: "/ruvekrt/whatever" reads ruvekrt.ps here, never /ruvekrt.ps.
  temp_dir dir;
  fs::create_directories(dir / "work");
  write_file(dir / "work/list.dat",
             "DIRECTORY\r\n/ruvekrt/whatever\r\n/etc/x\r\n~/home\r\n-\r\n"
             "../up\r\nz\r\n");
  write_file(dir / "work/ruvekrt.ps", "first file\r\n");
  write_file(dir / "work/etc.ps", "second file\r\n");
  write_file(dir / "work/home.ps", "third file\r\n");
  write_file(dir / "work/z.ps", "zulu file\r\n");
  write_file(dir / "up.ps", "outside\r\n");
  const run_result r = run_ruvek(dir / "work", {"list.dat"});
  // ".." is a folder: the run stops there.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.console, unable("..", "Is a directory") + one_left("z.ps") + done)) << r.console;
  EXPECT_EQ(read_file(dir / "work/ruvekrt.out"), "first file\r\n\r\n");
  EXPECT_EQ(read_file(dir / "work/etc.out"), "second file\r\n\r\n");
  // "~/home" and "-" have no name characters after their first.
  EXPECT_FALSE(exists(dir / "work/home.out"));
  EXPECT_NE(r.console.find("Input file:  ruvekrt.ps "), std::string::npos);
  EXPECT_FALSE(exists(dir / "up.out"));
  EXPECT_FALSE(exists(dir / "work/z.out"));
  EXPECT_FALSE(exists("/ruvekrt.out"));
  EXPECT_FALSE(exists("/etc.out"));
  int outside = 0;
  for (const auto& e : fs::directory_iterator(dir.path)) outside += e.path().extension() == ".out";
  EXPECT_EQ(outside, 0);
}

TEST(HostileInput, ControlCharactersOfNamesAndTextReachTheConsoleVisibly) {
  // A name that would set the terminal's title, clear it and reset it, and
  // a line that would ring and reset it; the line has no place where a cut
  // changes nothing (no blank, no delimiter), so the break error shows it.
  const std::string evil = "\x1b]0;PWNED\a\x1b[2J\x1b" "c";
  const std::string shown = "^[]0;PWNED^G^[[2J^[c";
  const std::string name = "evil" + evil + "x";
  const std::string evil_text = "\x1b" "c\a\x1b" "c";
  const std::string shown_text = "^[c^G^[c";
  const std::string line = std::string(60, 'x') + evil_text + std::string(30, 'y') + "\r\n";
  for (const std::string locale : {"C", "C.UTF-8"}) {
    temp_dir dir;
    write_file(dir / (name + ".ps"), line);
    const run_result r = run_ruvek(dir.path, {"--encode", "none", name}, locale);
    EXPECT_EQ(r.status, 1) << locale;
    EXPECT_EQ(r.console.find('\x1b'), std::string::npos) << locale;
    EXPECT_NE(r.console.find("Input file:  evil" + shown + "x.ps "), std::string::npos)
        << locale;
    EXPECT_NE(r.console.find("Output file:  evil" + shown + "x.out "), std::string::npos)
        << locale;
    // The offending text as shown; the output keeps its bytes.
    const std::size_t ys = 80 - 60 - evil_text.size();
    const std::string piece = std::string(60, 'x') + shown_text + std::string(ys, 'y');
    EXPECT_NE(r.console.find("Offending piece of text is\n" + piece + "\n"),
              std::string::npos)
        << locale;
    EXPECT_EQ(read_file(dir / (name + ".out")),
              std::string(60, 'x') + evil_text + std::string(ys, 'y') + "\n");
  }
  {
    // A name that cannot be opened, and C1 bytes on a console that is not
    // UTF-8: shown in hexadecimal there.
    temp_dir dir;
    const run_result r = run_ruvek(dir.path, {"gone\x9b" "2J\x1b[H"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.console, unable("gone\\x9B2J^[[H.ps", "No such file or directory")));
  }
}

TEST(HostileInput, UsageErrorsShowTheRefusedWordVisibly) {
  // A word that would set the terminal's title, in every message that
  // names a refused word, framed and quiet.
  const std::string evil = "\x1b]0;X\a";
  const std::string shown = "^[]0;X^G";
  struct row {
    std::vector<std::string> args;
    std::string message;
  };
  const row rows[] = {
      {{"--width", evil, "a"}, "Record width must be a number from 2 to 255: --width " + shown},
      {{"-j", evil, "a"}, "Jobs must be a number from 1 to 1024: -j " + shown},
      {{"--jobs=" + evil, "a"}, "Jobs must be a number from 1 to 1024: --jobs=" + shown},
      {{"--encode", evil, "a"}, "Encoding must be auto, none, ascii85 or flate: --encode " + shown},
      {{"--" + evil, "a"}, "Unknown option --" + shown},
      {{"a", "b", "c", evil}, "Too many names: " + shown},
      {{"a", "b", evil}, "Too many names: " + shown},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "a.ps", "1 2 add\r\n");
    const run_result framed = run_ruvek(dir.path, r.args);
    EXPECT_EQ(framed.status, 2) << r.message;
    EXPECT_EQ(framed.console.find('\x1b'), std::string::npos) << r.message;
    EXPECT_NE(framed.console.find("\a\n" + r.message + "\n"), std::string::npos)
        << framed.console;
    // Quiet: the one line on standard error.
    std::vector<std::string> shell = {"sh", "-c", "cd \"$0\" && exec \"$@\" 2>err >out",
                                      dir.path, RUVEK_BINARY, "-q"};
    shell.insert(shell.end(), r.args.begin(), r.args.end());
    const command_result q = run_command(shell, 60);
    EXPECT_EQ(q.status, 2) << r.message;
    const std::string err = read_file(dir / "err");
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << r.message;
    EXPECT_EQ(err.rfind("ruvek: " + r.message + "\n", 0), 0u) << err;
  }
}
