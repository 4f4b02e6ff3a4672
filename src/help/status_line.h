// One status line on the console stream: the texts and blanks filling 79
// columns between two carriage returns, with optional line feeds around.
#pragma once

#include <cstdint>

// Writes an LF when leading_lf is nonzero, CR, the count texts (const
// char*) one after another, blanks up to 79 columns, CR, and an LF when
// trailing_lf is nonzero; then flushes the console stream and returns the
// flush's result. count is an int: the parameter before the texts must not
// be one that the variable list would widen.
int status_line(std::int16_t leading_lf, std::int16_t trailing_lf, int count,
                ...);
