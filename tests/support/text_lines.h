// A text split into its lines, for tests that compare texts line by line.
#pragma once

#include <string>
#include <vector>

// The lines of text without their LFs; a last line without an LF counts too.
std::vector<std::string> lines_of(const std::string& text);
