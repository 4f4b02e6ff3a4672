// A word of the command line as the usage messages show it: in the visible
// form names take, so that a refused word cannot act on the terminal.
#pragma once

#include <string>
#include <string_view>

// The word with its control characters made visible ("^[" for ESC), as
// visible_text shows names.
std::string shown_word(std::string_view word);
