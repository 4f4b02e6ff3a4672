/*
 * Checks how the first bytes of an input decide what is read from it: other input comes back
 * whole, a DOS EPS file becomes a stream over its PostScript section, and a header that points
 * outside the file is reported. read_input_start may put another stream in in.stream, or none when
 * it fails, and fills the fields that report_input_start later turns into a note. Most cases run
 * over both a file and a pipe, because a pipe cannot be rewound and shows its length only at its
 * end.
 */
#include "files/input_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/section_stream.h"
#include "support/console_capture.h"
#include "support/dos_eps_files.h"
#include "support/run_report.h"

namespace {

// A stream over bytes: a file, or the read end of a pipe that holds them
// (at most a pipe's buffer).
std::FILE* input_of(const std::string& bytes, bool pipe_it) {
  if (!pipe_it) return stream_of(bytes);
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  // Nothing reads the pipe yet, so a write larger than its buffer would block here for good.
  const bool written =
      write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fds[1]);
  if (!written) {
    // fdopen takes over the read end only on the good path, so it is closed by hand here.
    close(fds[0]);
    return nullptr;
  }
  return fdopen(fds[0], "rb");
}

std::string rest_of(std::FILE* f) {
  std::string rest;
  char buf[333];  // reads of odd sizes, as the fast path's are not
  // A short read does not stop the loop, only an empty one: 5000 bytes come as 15 reads of 333,
  // one of 5, then 0. An error also gives 0, so tests that must tell it from the end ask ferror.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) rest.append(buf, n);
  return rest;
}

// The PostScript section inside the built files. It is compared byte for byte, so its CR LF line
// ends must come through unchanged.
const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
                        "0 0 moveto 9 9 lineto stroke\r\n";

}  // namespace

TEST(InputStart, AnyOtherInputIsReadWhole) {
  // The bytes looked at to recognise a header must all be given back, however few there are. The
  // fourth row has the full magic but is 10 bytes long, less than the 30 of a header, so it too
  // counts as other input.
  const std::string rows[] = {
      "72 720 moveto\r\n",
      "\xC5",
      "\xC5\xD0\xD3",
      "\xC5\xD0\xD3\xC6 short",                   // the magic, no whole header
      "\xC5\xD0\xD3\xC7" + std::string(100, 'x'),  // almost the magic
      "%!PS-Adobe-" + std::string(500, 'x'),       // a long first line
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n",
      "%!PS-Adobe-3.0 EPSF-3.0",
      "",
      std::string(5000, '\xC5'),
  };
  for (const std::string& text : rows) {
    for (bool pipe_it : {false, true}) {
      file_rec in{input_of(text, pipe_it), "in.ps"};
      ASSERT_EQ(read_input_start(in), 1);
      EXPECT_FALSE(in.dos_eps);
      EXPECT_EQ(rest_of(in.stream), text) << pipe_it << " " << text.substr(0, 20);
      EXPECT_FALSE(std::ferror(in.stream));
      std::fclose(in.stream);
    }
  }
}

TEST(InputStart, ADosEpsFileIsReadAsItsPostScriptSection) {
  // With the preview first, a pipe has to be read through it to reach the PostScript; with the
  // PostScript first, reading must stop at the section's end and not run on into the preview.
  for (bool preview_first : {false, true}) {
    for (bool pipe_it : {false, true}) {
      const std::string label = std::string(preview_first ? "preview first" : "PS first") +
                                (pipe_it ? ", a pipe" : ", a file");
      file_rec in{input_of(dos_eps_file(eps, preview_first), pipe_it), "in.eps"};
      ASSERT_EQ(read_input_start(in), 1) << label;
      EXPECT_TRUE(in.dos_eps) << label;
      EXPECT_EQ(in.dos_eps_previews, "TIFF preview") << label;
      EXPECT_EQ(rest_of(in.stream), eps) << label;
      EXPECT_FALSE(std::ferror(in.stream)) << label;
      EXPECT_FALSE(section_cut_short(in.stream)) << label;
      std::fclose(in.stream);
    }
  }
}

TEST(InputStart, AHeaderThatPointsOutsideTheFileIsReported) {
  const std::string message = "\a\nThe DOS EPS header of in.eps points outside the file!\n\n";
  struct row {
    const char* name;
    // Byte position in the header of the value to overwrite: 4 holds where the PostScript section
    // starts, 8 holds its length.
    std::size_t at;
    std::uint32_t value;
    bool found_at_start_of_pipe;  // else while the pipe is read
  };
  // The PostScript starts at 30, right after the header, and is 81 bytes long. With a preview of T
  // bytes the file has 30 + 81 + T, so a length of 81 + T + 1 ends one byte past it, the smallest
  // overrun there is.
  const row rows[] = {
      {"an offset past the end", 4, 100000, true},
      {"an offset inside the header", 4, 10, true},
      {"a length past the end", 8, 100000, false},
      {"a length one past the end", 8, static_cast<std::uint32_t>(eps.size() + fake_tiff().size() + 1), false},
  };
  for (const row& r : rows) {
    std::string file = dos_eps_file(eps);
    set_header_value(file, r.at, r.value);
    for (bool pipe_it : {false, true}) {
      console_capture console;
      file_rec in{input_of(file, pipe_it), "in.eps"};
      if (!pipe_it || r.found_at_start_of_pipe) {
        EXPECT_EQ(read_input_start(in), 0) << r.name << pipe_it;
        EXPECT_EQ(console.text(), message) << r.name << pipe_it;
        // The failed call leaves no stream behind, so there is nothing to close before going on.
        EXPECT_EQ(in.stream, nullptr) << r.name;
        continue;
      }
      // A pipe's length is known only at its end: the section's reading
      // fails there, and says why.
      ASSERT_EQ(read_input_start(in), 1) << r.name;
      // The claimed length covers the PostScript and the preview after it, so both are delivered
      // before the pipe ends too early.
      EXPECT_EQ(rest_of(in.stream), file.substr(30)) << r.name;
      EXPECT_TRUE(std::ferror(in.stream)) << r.name;
      EXPECT_TRUE(section_cut_short(in.stream)) << r.name;
      // Only what report_input_read_error adds is compared, whatever the console held before. Its
      // message ends in one newline, where the one given at the start ends in two.
      const std::size_t shown = console.text().size();
      report_input_read_error(in);
      EXPECT_EQ(console.text().substr(shown),
                "\a\nThe DOS EPS header of in.eps points outside the file!\n");
      std::fclose(in.stream);
    }
  }
}

TEST(InputStart, ASectionStreamHasTheDescriptorOfItsFile) {
  file_rec in{input_of(dos_eps_file(eps), false), "in.eps"};
  struct stat file_st;
  // Taken before read_input_start, because the section stream it puts in in.stream has no
  // descriptor of its own for fileno to give.
  ASSERT_EQ(fstat(fileno(in.stream), &file_st), 0);
  ASSERT_EQ(read_input_start(in), 1);
  ASSERT_TRUE(in.dos_eps);
  EXPECT_EQ(fileno(in.stream), -1);
  struct stat st;
  ASSERT_EQ(fstat(stream_descriptor(in.stream), &st), 0);
  // The same inode shows that stream_descriptor reaches the file beneath the section.
  EXPECT_EQ(st.st_ino, file_st.st_ino);
  console_capture console;
  // This section was not cut short, so the general message is given and not the one about the
  // header.
  report_input_read_error(in);
  EXPECT_EQ(console.text(), "\a\nError reading from in.eps!\n");
  std::fclose(in.stream);
}

TEST(InputStart, TheNotesAfterTheClosingLine) {
  struct row {
    bool dos_eps;
    std::string previews;
    std::string says;
  };
  const std::string dos = "Note: x.eps is a DOS EPS file; ";
  // An input that is no DOS EPS file gets no note. The previews text decides between "was" and
  // "were", and when it is empty the note speaks of the binary header.
  const row rows[] = {
      {false, "", ""},
      {true, "TIFF preview", dos + "its TIFF preview was dropped.\n"},
      {true, "TIFF and WMF previews", dos + "its TIFF and WMF previews were dropped.\n"},
      {true, "", dos + "its binary header was dropped.\n"},
  };
  for (const row& r : rows) {
    console_capture console;
    file_rec in;
    in.name = "x.eps";
    in.dos_eps = r.dos_eps;
    in.dos_eps_previews = r.previews;
    report_input_start(in);
    EXPECT_EQ(console.text(), r.says);
  }
  // A quiet run says the same in quiet lines.
  char* data = nullptr;
  std::size_t size = 0;
  // data and size are sure to be up to date only after a flush or close, so they are read after
  // fclose; the buffer is then the test's to free.
  std::FILE* quiet = open_memstream(&data, &size);
  ASSERT_NE(quiet, nullptr);
  set_quiet_reports(quiet);
  file_rec in;
  in.name = "x.eps";
  in.dos_eps = true;
  in.dos_eps_previews = "WMF preview";
  report_input_start(in);
  // Unset before the stream is closed, so that no later report writes to a closed stream.
  set_quiet_reports(nullptr);
  std::fclose(quiet);
  EXPECT_EQ(std::string(data, size),
            "ruvek: x.eps: note: a DOS EPS file; its WMF preview was dropped\n");
  std::free(data);
}

TEST(InputStart, ASectionRewindsToItsStartOnlyInAFileAndATryLosesNothing) {
  // The directory file test rewinds a file it has looked at, and hands what
  // it read to the reader where the stream cannot be rewound; an input
  // found unsafe as text is read again from its start.
  for (bool pipe_it : {false, true}) {
    file_rec in{input_of(dos_eps_file(eps), pipe_it), "in.eps"};
    ASSERT_EQ(read_input_start(in), 1);
    std::string looked;
    for (int i = 0; i < 9; ++i) looked += static_cast<char>(std::getc(in.stream));
    const bool rewound = std::fseek(in.stream, 0, SEEK_SET) == 0;
    EXPECT_EQ(rewound, !pipe_it);
    // After a rewind the rest alone is the whole section; in a pipe the nine bytes already taken
    // must be put in front of it.
    EXPECT_EQ((rewound ? "" : looked) + rest_of(in.stream), eps) << pipe_it;
    if (!pipe_it) {
      // Within the section only: a seek past its end is refused.
      EXPECT_NE(std::fseek(in.stream, static_cast<long>(eps.size()) + 1, SEEK_SET), 0);
      // Offsets count from the section's start: 3 here is byte 33 of the file, and reading goes on
      // after "%!P".
      EXPECT_EQ(std::fseek(in.stream, 3, SEEK_SET), 0);
      EXPECT_EQ(std::ftell(in.stream), 3);
      EXPECT_EQ(rest_of(in.stream), eps.substr(3));
    }
    std::fclose(in.stream);
  }
}
