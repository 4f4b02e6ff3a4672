// The version's words: --version names the number the title box shows.
#include "help/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Digits, one dot, digits: the form of CMakeLists.txt's project version.
bool is_version_number(const std::string& s) {
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != dot && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

}  // namespace

TEST(Version, VersionTextNamesTheNumber) {
  EXPECT_TRUE(is_version_number(version_number)) << version_number;
  EXPECT_FALSE(is_version_number("2.7.3"));
  EXPECT_FALSE(is_version_number("2."));
  const std::string first = "ruvek " + std::string(version_number) + "\n";
  EXPECT_EQ(std::string(version_text).rfind(first, 0), 0u) << version_text;
}
