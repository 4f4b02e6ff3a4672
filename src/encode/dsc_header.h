// The header comments of a PostScript file, copied in front of its
// encoding so that spoolers, `file` and EPS importers find them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The header lines (without their line ends) of the n bytes that begin the
// input (whole: they are all of it): the first line when it begins "%!",
// and the comment lines after it up to and with "%%EndComments", or up to
// the first line that is not a comment. A line whose end lies past the n
// bytes of an input that goes on is left out, and the header ends there.
std::vector<std::string> dsc_header(const unsigned char* text, std::size_t n,
                                    bool whole);
