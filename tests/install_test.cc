// What `cmake --install` puts in place (the program, its manual page, the
// bash completion where bash-completion's loader looks), and the uninstall
// script that removes the files an install's manifest lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

const char* const installed[] = {"bin/ruvek", "share/man/man1/ruvek.1",
                                 "share/bash-completion/completions/ruvek"};

// Runs the uninstall script on manifest, with DESTDIR set when one is given.
command_result uninstall(const std::string& manifest, const std::string& destdir = "") {
  return run_command({"env", "DESTDIR=" + destdir, "cmake", "-DMANIFEST=" + manifest, "-P",
                      RUVEK_SOURCE_DIR "/cmake/uninstall.cmake"},
                     120);
}

}  // namespace

TEST(Install, PutsTheProgramItsPageAndItsCompletionInPlace) {
  temp_dir prefix;
  // As the one component there is, so that the manifest of a user's own
  // install, which the uninstall target reads, is not written over.
  const command_result r = run_command({"cmake", "--install", RUVEK_BUILD_DIR, "--component",
                                        "Unspecified", "--prefix", prefix.path},
                                       120);
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* path : installed) EXPECT_TRUE(fs::is_regular_file(prefix / path)) << path;
  EXPECT_EQ(read_file(prefix / "share/bash-completion/completions/ruvek"),
            read_file(RUVEK_SOURCE_DIR "/completion/ruvek.bash"));
  EXPECT_NE(fs::status(prefix / "bin/ruvek").permissions() & fs::perms::others_exec,
            fs::perms::none);
}

// The manifest lists paths without DESTDIR, as `cmake --install` writes it.
TEST(Install, UninstallRemovesEveryListedFileAndOnlyThose) {
  for (const bool with_destdir : {false, true}) {
    SCOPED_TRACE(with_destdir ? "with DESTDIR" : "without DESTDIR");
    temp_dir root;
    const std::string prefix = with_destdir ? "/usr/local" : root.path;
    const std::string destdir = with_destdir ? root.path : "";
    std::string listed;
    for (const char* path : installed) {
      fs::create_directories(fs::path(destdir + prefix + "/" + path).parent_path());
      write_file(destdir + prefix + "/" + path, "installed\n");
      listed += prefix + "/" + path + "\n";
    }
    write_file(root / "install_manifest.txt", listed);
    write_file(destdir + prefix + "/share/man/man1/other.1", "kept\n");

    const command_result r = uninstall(root / "install_manifest.txt", destdir);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* path : installed)
      EXPECT_FALSE(fs::exists(destdir + prefix + "/" + path)) << path;
    EXPECT_EQ(read_file(destdir + prefix + "/share/man/man1/other.1"), "kept\n");
    // A second run finds nothing left to remove and still succeeds.
    const command_result again = uninstall(root / "install_manifest.txt", destdir);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("Already gone"), std::string::npos) << again.output;
  }
}

TEST(Install, UninstallWithoutAnInstallSaysSo) {
  temp_dir dir;
  const command_result r = uninstall(dir / "install_manifest.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("nothing was installed"), std::string::npos) << r.output;
}
