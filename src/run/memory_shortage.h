// A run that finds no memory for an allocation it cannot do without: it says
// so and ends with status 1, never by a signal.
#pragma once

// The message, without BEL: "\nNot enough memory!\n".
extern const char* const not_enough_memory_text;

// Makes every operator new that finds no memory end the run with the
// message (on the console) and status 1; the exit removes the output's new
// file, so that an earlier output stays. Installed before anything is
// allocated. The buffers that have a message of their own come from malloc.
void end_run_when_memory_is_short();
