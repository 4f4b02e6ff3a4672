// The one way messages reach a stream: an optional BEL, then the text as it is.
#pragma once

#include <cstdio>
#include <string_view>

// Writes one BEL (0x07) when bell is nonzero, then text unchanged (no
// conversions, no added line feed, no flush).
void bell_message(int bell, std::FILE* stream, std::string_view text);
