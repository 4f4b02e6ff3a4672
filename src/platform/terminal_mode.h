// The terminal's input mode and the screen states the console changes, set
// and undone only here, so that every way out of the program (return, exit,
// Ctrl-C, hang-up, termination, any other signal that ends it) gives the
// user's terminal back.
#pragma once

// Raw key input on in_fd (no line editing, no echo, Enter as CR; Ctrl-C
// still interrupts and Ctrl-Z still stops), with output to out_fd. Installs the
// exit and signal handlers the first time. Returns whether the terminal is
// taken: false when its mode cannot be read or set.
bool take_terminal(int in_fd, int out_fd);

// The console tells what it has changed, so that giving back undoes it.
void note_alternate_screen(int on);
void note_cursor_hidden(int hidden);
void note_colours_set(int set);

// Normal colours, visible cursor, main screen and the saved input mode;
// only what was changed, so that a terminal that understands no control
// sequence gets none. Does nothing when the terminal is not taken; safe in
// a signal handler.
void give_back_terminal();
