// How a file name splits into base and extension: at the last dot of its
// last path component, so directories with dots in their names stay whole
// and "my.chart.ps" keeps "my.chart" apart from "my.graph".
#pragma once

#include <string>

// base: everything before that dot (all of name when there is none);
// ext: the dot and the rest, or "" when there is none.
void split_name(const std::string& name, std::string& base, std::string& ext);

// Whether the word is an extension alone: it begins with "." and holds no "/".
bool is_extension(const std::string& word);
