// A console kept aside and shown later, where it would have gone: what the
// run shows while it names a job, and each job's console in a file of no
// folder until its turn.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Runs step with the console kept aside (in a quiet run, its quiet
// lines); what it showed goes to shown.
void with_console_kept(const std::function<void()>& step, std::string& shown);

// Sends the console's text (in a quiet run, its quiet lines) to stream;
// undone by the same call with the stream it went to before (standard
// error in a quiet run).
void send_console_to(std::FILE* stream, bool quiet);

// Shows what with_console_kept kept, where it would have gone.
void show_kept(const std::string& shown);

// A new file for a job's console, in memory; -1 when none can be had.
int kept_console();

// Where what was kept is shown: the console, or in a quiet run, whose
// console shows nothing, standard error, which its quiet lines take.
std::FILE* shown_on();

// Shows the text, or the job's console kept in the file, unflushed.
void show_bytes(const std::string& text);
void show_console_file(int fd);
