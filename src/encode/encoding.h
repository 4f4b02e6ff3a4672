// The two forms of an encoded file (--encode ascii85 and --encode flate):
// their names on the command line and the line that loads the data.
#pragma once

enum : int { encode_none = 0, encode_ascii85 = 1, encode_flate = 2 };

// The form named by word ("ascii85" or "flate"), else encode_none.
int encoding_named(const char* word);

// The line between the header and the data: it runs the data that follows
// it as the program, through the filters that undo the encoding.
const char* loader_line(int method);

// The narrowest record that holds the loader's longest word: a narrower
// width cannot carry an encoded file.
inline constexpr int min_encode_width = 14;
