// A text split into its lines, and its line ends turned into CR LF, for
// tests that compare texts line by line or convert both forms of a file.
#pragma once

#include <string>
#include <vector>

// The lines of text without their LFs; a last line without an LF counts too.
std::vector<std::string> lines_of(const std::string& text);

// The text with every LF that no CR stands before turned into CR LF.
std::string with_crlf(const std::string& text);
