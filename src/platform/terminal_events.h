// The signals that concern a taken terminal and do not end the program: a
// change of the window's size, and a stop (Ctrl-Z) with the continuation
// after it. Their handlers note them on a pipe that key reading watches.
#pragma once

// Installs the handlers the first time; afterwards returns at once. The
// stop handler gives the terminal back before the program stops.
void watch_terminal_events();

// The pipe's reading end, readable while an event is noted; -1 without one.
int terminal_events_fd();

// What happened since the last call, each forgotten once told; the pipe is
// emptied. resized: the window may have a new size; continued: the program
// stopped and goes on, with the terminal given back meanwhile.
void take_terminal_events(int& resized, int& continued);
