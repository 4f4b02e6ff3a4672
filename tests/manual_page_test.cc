// The manual page renders cleanly and installs where man finds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/console_capture.h"
#include "support/run_binary.h"

namespace {

// Runs a shell command, returning its exit status and everything it wrote.
int shell(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  return pclose(p);
}

}  // namespace

TEST(ManualPage, RendersWithoutWarnings) {
  std::string out;
  if (shell("command -v groff", out) != 0) GTEST_SKIP() << "groff is not installed";
  const std::string page = std::string(RUVEK_SOURCE_DIR) + "/ruvek.1";
  EXPECT_EQ(shell("groff -man -ww -z '" + page + "'", out), 0) << out;
  EXPECT_EQ(out, "");
  // The page speaks of every command form and the help file.
  ASSERT_EQ(shell("groff -man -Tutf8 -P-c '" + page + "' | col -b", out), 0);
  for (const char* text : {"infile[.ps] [outfile[.out]]", "infile[.ps] [.out]",
                           "dirfile [.out]", "dirfile [.ps .out]", "- [outfile|-]",
                           "OPTIONS", "EXIT STATUS", "DIAGNOSTICS", "EXAMPLES", "SEE ALSO",
                           "DIRECTORY", "Volume in drive C", "LC_ALL", "TERM", "RUVEK_FORM",
                           "--keep-comments", "--width N", "--version", "fold(1)",
                           "unix2dos(1)", "gs(1)"})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

TEST(ManualPage, InstallsWithTheProgram) {
  temp_dir dir;
  std::string out;
  // As one component, so that the manifest of a user's own install, which
  // the uninstall target reads, is not written over.
  ASSERT_EQ(shell("cmake --install '" RUVEK_BUILD_DIR "' --component Unspecified --prefix '" +
                      dir.path + "'",
                  out),
            0)
      << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "bin/ruvek"));
  EXPECT_TRUE(std::filesystem::exists(dir / "share/man/man1/ruvek.1"));
}
