// How the run's problems reach the user, at every site that meets one: in
// the framed console style (a BEL, then the text as the console has always
// shown it), or, in a quiet run, as one quiet line on standard error:
// "ruvek: NAME: TEXT", with "line N: " before TEXT where an input line
// applies, and "ruvek: TEXT" where no file does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The line of a problem that no input line applies to.
inline constexpr std::int64_t no_line = -1;

// Makes the run quiet, its quiet lines written to stream (standard error),
// or framed again when stream is null (the start).
void set_quiet_reports(std::FILE* stream);
bool quiet_run();

// In a run that is not quiet: each quiet line is also written to stream
// (standard error) as its framed form goes to the console, so that a
// console sent to a file does not hide a problem; null for none.
void set_report_copies(std::FILE* stream);

// The input being converted: named by problems met in its conversion where
// the code that meets them knows no name (the break error).
void set_report_file(const std::string& name);
const std::string& report_file();

// In a quiet run: writes the quiet line and returns true. Otherwise writes
// only its copy (set_report_copies) and returns false, the framed message left
// to the caller. For sites whose framed message is more than one text.
bool report_quiet_line(std::string_view name, std::int64_t line, std::string_view text);

// The quiet line in a quiet run; otherwise a BEL, then framed on the
// console.
void report_problem(std::string_view name, std::int64_t line,
                    std::string_view text, std::string_view framed);

// A warning: the quiet line with "warning: " before text in a quiet run;
// otherwise framed on the console, with no BEL.
void report_warning(std::string_view name, std::string_view text,
                    std::string_view framed);

// A stream that takes what is written to it and shows nothing (/dev/null):
// the console of a quiet run. Null when none can be opened.
std::FILE* discarding_stream();
