#include "files/output_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// argv for "ruvek" followed by the words.
struct words {
  std::vector<std::string> text;
  // Points into the strings of text, so text must stay unchanged once this is filled.
  std::vector<char*> argv;
  explicit words(std::vector<std::string> w) : text(std::move(w)) {
    // Goes in before any pointer is taken, since inserting moves the strings.
    text.insert(text.begin(), "ruvek");
    for (std::string& s : text) argv.push_back(s.data());
  }
  int argc() const { return static_cast<int>(text.size()); }
};

run_names run_defaults(const std::string& in_base) {
  run_names n;
  n.default_in_ext = ".ps";
  n.default_out_ext = ".out";
  n.in_base = in_base;
  return n;
}

}  // namespace

TEST(OutputNames, SingleFileRunOutputFromTheSecondWord) {
  struct row {
    std::vector<std::string> words;
    std::string base, ext;
  };
  const row rows[] = {
      {{"stuff"}, "stuff", ".out"},
      {{"stuff", ".foo"}, "stuff", ".foo"},
      {{"stuff", "out"}, "out", ".out"},
      {{"stuff", "out.x"}, "out", ".x"},
      {{"stuff", "o.y.z"}, "o.y", ".z"},
      // An extension alone is taken whole, however many dots it has.
      {{"stuff", ".y.z"}, "stuff", ".y.z"},
      // An existing folder takes the output under the input's name, as cp
      // puts a file; a device, a FIFO or a socket is written as named.
      {{"stuff", "."}, "./stuff", ".out"},
      {{"stuff", "/"}, "/stuff", ".out"},
      {{"stuff", "/dev"}, "/dev/stuff", ".out"},
      {{"stuff", "/dev/"}, "/dev/stuff", ".out"},
      {{"stuff", "/dev/null"}, "/dev/null", ""},
      {{"stuff", "/dev/full"}, "/dev/full", ""},
      {{"stuff", "v1.2/o.x.y"}, "v1.2/o.x", ".y"},
      {{"stuff", "v1.2/out"}, "v1.2/out", ".out"},
      {{"stuff", "dir/.x"}, "dir/", ".x"},
      {{"stuff", "./o.eps"}, "./o", ".eps"},
      {{"stuff", ""}, "", ".out"},
  };
  for (const row& r : rows) {
    words w(r.words);
    run_names n = run_defaults("stuff");
    single_output_name(w.argc(), w.argv.data(), n);
    EXPECT_EQ(n.out_base, r.base) << w.argc();
    EXPECT_EQ(n.out_ext, r.ext) << r.base;
    EXPECT_EQ(n.in_base, "stuff");
  }
  // The input's folders stay out of the output's name in a folder.
  words w({"../v1.2/chart", "/dev"});
  run_names n = run_defaults("../v1.2/chart");
  single_output_name(w.argc(), w.argv.data(), n);
  EXPECT_EQ(n.out_base + n.out_ext, "/dev/chart.out");
}

TEST(OutputNames, DirectoryRunExtensions) {
  struct row {
    std::vector<std::string> words;
    std::string in_ext, out_ext;
  };
  // A lone leading dot word sets the output extension; two in a row set input, then output.
  const row rows[] = {
      {{"list.dat"}, ".ps", ".out"},
      {{"list.dat", ".foo"}, ".ps", ".foo"},
      {{"list.dat", "out"}, ".ps", ".out"},
      {{"list.dat", ".eps", ".foo"}, ".eps", ".foo"},
      {{"list.dat", ".foo", "x"}, ".ps", ".foo"},
      {{"list.dat", "x", ".foo"}, ".ps", ".out"},
      {{"list.dat", "./x", ".foo"}, ".ps", ".out"},
      {{"list.dat", ".eps", ".foo", ".bar"}, ".eps", ".foo"},
  };
  for (const row& r : rows) {
    words w(r.words);
    run_names n = run_defaults("list");
    directory_extensions(w.argc(), w.argv.data(), n);
    EXPECT_EQ(n.default_in_ext, r.in_ext) << w.argc() << " " << r.out_ext;
    EXPECT_EQ(n.out_ext, r.out_ext) << w.argc() << " " << r.in_ext;
  }
}
