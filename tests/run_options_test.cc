#include "options/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

struct taken {
  int result, used;
  run_options options;
  std::string refused;
};

taken take(std::vector<std::string> words) {
  // take_option starts reading at index 1, so index 0 needs a program name.
  words.insert(words.begin(), "ruvek");
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not change after this loop. No null
  // pointer ends argv; its length goes along as the count.
  for (std::string& w : words) argv.push_back(w.data());
  taken t{};
  int at = 1;
  t.result = take_option(static_cast<int>(argv.size()), argv.data(), at,
                         t.options, t.refused);
  // The index moves past what was consumed: --width 60 takes it from 1 to 3, so 2 words used,
  // while --width=60 takes it to 2, so 1.
  t.used = at - 1;
  return t;
}

}  // namespace

TEST(RunOptions, OptionWords) {
  // Every word of a dash but "-" alone: a mistyped short option is refused,
  // never taken for a file name.
  for (const char* word : {"--keep-comments", "--", "--x", "-h", "--help", "-k",
                           "-q", "-w", "-w60", "-w0x", "-j", "-j4", "--each",
                           "-keep-comments", "-o", "-hh", "-kq", "-qk", "-wide",
                           "-w-1", "-K", "-Q", "-W60", "-jobs", "-J4", "-j-1",
                           "-c", "-v", "-help", "-\x01"})
    EXPECT_TRUE(is_option_word(word)) << word;
  for (const char* word : {"-", "?", "./--odd", "x--", "", "./-o", "a-b"})
    EXPECT_FALSE(is_option_word(word)) << word;
}

TEST(RunOptions, TakenOptions) {
  struct row {
    std::vector<std::string> words;
    int result, used, keep_comments, length, quiet;
  };
  const row rows[] = {
      {{"--keep-comments", "x"}, option_taken, 1, 1, 79, 0},
      {{"-k", "x"}, option_taken, 1, 1, 79, 0},
      {{"--quiet", "x"}, option_taken, 1, 0, 79, 1},
      {{"-q"}, option_taken, 1, 0, 79, 1},
      {{"-h"}, option_help, 1, 0, 79, 0},
      {{"--help", "x"}, option_help, 1, 0, 79, 0},
      {{"--version"}, option_version, 1, 0, 79, 0},
      {{"--width", "60", "x"}, option_taken, 2, 0, 60, 0},
      {{"--width=60", "x"}, option_taken, 1, 0, 60, 0},
      {{"--width", "2"}, option_taken, 2, 0, 2, 0},
      {{"--width", "255"}, option_taken, 2, 0, 255, 0},
      {{"--width", "079"}, option_taken, 2, 0, 79, 0},
      {{"-w", "60", "x"}, option_taken, 2, 0, 60, 0},
      {{"-w60", "x"}, option_taken, 1, 0, 60, 0},
      {{"-w255"}, option_taken, 1, 0, 255, 0},
  };
  for (const row& r : rows) {
    taken t = take(r.words);
    EXPECT_EQ(t.result, r.result) << r.words[0];
    EXPECT_EQ(t.used, r.used) << r.words[0];
    EXPECT_EQ(t.options.keep_comments, r.keep_comments) << r.words[0];
    EXPECT_EQ(t.options.record_length, r.length) << r.words[0];
    EXPECT_EQ(t.options.quiet, r.quiet) << r.words[0];
    EXPECT_EQ(t.refused, "") << r.words[0];
  }
}

TEST(RunOptions, RefusedOptionsAreNamed) {
  const std::string bad_width = "Record width must be a number from 2 to 255: ";
  struct row {
    std::vector<std::string> words;
    std::string refused;
  };
  const row rows[] = {
      {{"--keep", "stuff"}, "Unknown option --keep"},
      {{"--help=yes"}, "Unknown option --help=yes"},
      {{"--widths", "60"}, "Unknown option --widths"},
      {{"--width"}, bad_width + "--width"},
      {{"--width", "1"}, bad_width + "--width 1"},
      {{"--width", "256"}, bad_width + "--width 256"},
      {{"--width", "99999999999999999999"}, bad_width + "--width 99999999999999999999"},
      {{"--width", "6x"}, bad_width + "--width 6x"},
      {{"--width", "-60"}, bad_width + "--width -60"},
      {{"--width", ""}, bad_width + "--width "},
      {{"--width="}, bad_width + "--width="},
      {{"--width=0"}, bad_width + "--width=0"},
      {{"-w"}, bad_width + "-w"},
      {{"-w", "1"}, bad_width + "-w 1"},
      {{"-w0x"}, bad_width + "-w0x"},
      {{"-w256"}, bad_width + "-w256"},
      {{"-w1", "60"}, bad_width + "-w1"},
      // Short words that are no option are refused as the long ones are.
      {{"-o"}, "Unknown option -o"},
      {{"-c", "chart.ps"}, "Unknown option -c"},
      {{"-v"}, "Unknown option -v"},
      {{"-help"}, "Unknown option -help"},
      {{"-wide"}, "Unknown option -wide"},
      {{"-kq"}, "Unknown option -kq"},
      {{"-K"}, "Unknown option -K"},
  };
  for (const row& r : rows) {
    taken t = take(r.words);
    EXPECT_EQ(t.result, option_refused) << r.words[0];
    EXPECT_EQ(t.refused, r.refused);
    EXPECT_EQ(t.options.record_length, 79) << r.refused;
  }
}

TEST(RunOptions, EncodeTakesAFormAndDecodeNothing) {
  struct row {
    std::vector<std::string> words;
    int result, used, encode, decode;
    std::string refused;
  };
  const std::string bad = "Encoding must be auto, none, ascii85 or flate: ";
  // A refused word leaves the default, auto.
  const int dflt = encode_auto;
  const row rows[] = {
      {{"--encode", "ascii85", "x"}, option_taken, 2, encode_ascii85, 0, ""},
      {{"--encode=flate", "x"}, option_taken, 1, encode_flate, 0, ""},
      {{"--encode", "none", "x"}, option_taken, 2, encode_none, 0, ""},
      {{"--encode=auto"}, option_taken, 1, encode_auto, 0, ""},
      {{"--decode", "x"}, option_taken, 1, dflt, 1, ""},
      {{"--encode", "ASCII85"}, option_refused, 2, dflt, 0, bad + "--encode ASCII85"},
      {{"--encode", "gzip"}, option_refused, 2, dflt, 0, bad + "--encode gzip"},
      {{"--encode", "None"}, option_refused, 2, dflt, 0, bad + "--encode None"},
      {{"--encode"}, option_refused, 1, dflt, 0, bad + "--encode"},
      {{"--encode="}, option_refused, 1, dflt, 0, bad + "--encode="},
      {{"--encode=ascii85x"}, option_refused, 1, dflt, 0, bad + "--encode=ascii85x"},
      {{"--encodeflate"}, option_refused, 1, dflt, 0, "Unknown option --encodeflate"},
      {{"--decode=x"}, option_refused, 1, dflt, 0, "Unknown option --decode=x"},
  };
  for (const row& r : rows) {
    taken t = take(r.words);
    EXPECT_EQ(t.result, r.result) << r.words[0];
    EXPECT_EQ(t.used, r.used) << r.words[0];
    EXPECT_EQ(t.options.encode, r.encode) << r.words[0];
    EXPECT_EQ(t.options.decode, r.decode) << r.words[0];
    EXPECT_EQ(t.refused, r.refused) << r.words[0];
  }
}

TEST(RunOptions, EachAndJobs) {
  struct row {
    std::vector<std::string> words;
    int result, used, each, jobs;
    std::string refused;
  };
  const std::string bad = "Jobs must be a number from 1 to 1024: ";
  const row rows[] = {
      {{"--each", "x"}, option_taken, 1, 1, 1, ""},
      {{"--jobs", "4", "x"}, option_taken, 2, 0, 4, ""},
      {{"--jobs=16"}, option_taken, 1, 0, 16, ""},
      {{"-j", "1"}, option_taken, 2, 0, 1, ""},
      {{"-j1024"}, option_taken, 1, 0, 1024, ""},
      {{"-j", "08"}, option_taken, 2, 0, 8, ""},
      {{"--jobs", "0"}, option_refused, 2, 0, 1, bad + "--jobs 0"},
      {{"-j1025"}, option_refused, 1, 0, 1, bad + "-j1025"},
      {{"-j", "x"}, option_refused, 2, 0, 1, bad + "-j x"},
      {{"-j"}, option_refused, 1, 0, 1, bad + "-j"},
      {{"--jobs="}, option_refused, 1, 0, 1, bad + "--jobs="},
      {{"-j-2"}, option_refused, 1, 0, 1, bad + "-j-2"},
      {{"--jobsx"}, option_refused, 1, 0, 1, "Unknown option --jobsx"},
  };
  for (const row& r : rows) {
    taken t = take(r.words);
    EXPECT_EQ(t.result, r.result) << r.words[0];
    EXPECT_EQ(t.used, r.used) << r.words[0];
    EXPECT_EQ(t.options.each, r.each) << r.words[0];
    EXPECT_EQ(t.options.jobs, r.jobs) << r.words[0];
    EXPECT_EQ(t.refused, r.refused) << r.words[0];
  }
}
