// The console output stream: standard output, unless a test points it at
// another stream to read back what the program showed.
#pragma once

#include <cstdio>

std::FILE* console_out();
void set_console_out(std::FILE* stream);

// Standard output unbuffered when it is a terminal, so that progress shows
// at once; buffered when it is a file or a pipe, and so is standard error
// when it carries the console. Before the streams are first written.
void set_console_buffering();
