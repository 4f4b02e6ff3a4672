// The version's words: --version names the number the title box shows.
#include "help/version.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(Version, VersionTextNamesTheNumber) {
  EXPECT_TRUE(std::regex_match(version_number, std::regex("[0-9]+\\.[0-9]+")))
      << version_number;
  const std::string first = "ruvek " + std::string(version_number) + "\n";
  EXPECT_EQ(std::string(version_text).rfind(first, 0), 0u) << version_text;
}
