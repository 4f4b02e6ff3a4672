// The records of the lines around an encoding: a comment line cut as
// --keep-comments cuts it, and the loader line cut at its blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the records (each ended by CR LF) of one comment line (without
// its line end) in records of width characters: a line longer than the
// width goes on after "%%+" (a DSC comment) or "%". Tabs are written as
// blanks. Returns the records appended, or 0 when the line cannot be cut
// at this width (out is then left as it was).
int comment_records(std::string_view line, std::size_t width, std::string& out);

// Appends the records of a line of words (the loader), cut at blanks, as
// many words in each record as it holds. Returns the records appended, or
// 0 when a word is longer than the width (out left as it was).
int word_records(std::string_view line, std::size_t width, std::string& out);
