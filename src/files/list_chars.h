// The kinds of character a directory list is read by, for the look at a
// file's start and for its entries alike.
#pragma once

// Blanks and the control characters from tab to CR.
inline int list_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline int list_line_end(int c) { return c == '\r' || c == '\n'; }
inline int list_digit(int c) { return c >= '0' && c <= '9'; }
