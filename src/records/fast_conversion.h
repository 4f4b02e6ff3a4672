// The fast path of the record processing: the input read in large blocks,
// the comment-stripping fill done over whole runs of ordinary characters,
// and records cut straight from the filled text into large output buffers,
// written out by a thread of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/buffers.h"
#include "fast/fast_fill.h"
#include "fast/fast_records.h"
#include "reference/file_buffer.h"
#include "support/file_rec.h"

// It keeps the fills, counts and records of fill_file_buff, refill_line_buff
// and emit_record exactly, with the same scanner; only the means differ. The
// text and its classes are held in one buffer: the rest of the line buffer
// (less than a window) moved just in front of each new fill, so a
// record is mostly a contiguous piece of it. Outside strings tabs are stored
// as blanks (as every record writes them), and a lone LF is stored after an
// added CR, so that a line that needs no cut is written as the text holds
// it.
// The buffers' layout is in fast_layout.h.
struct fast_conversion {
  heap_buffer<char> storage;
  fast_input in;
  fast_text text;  // gone (its writer's thread ended) before the storage
};

// Takes the buffers once (later calls keep them); false when there is no
// memory for them, and the reference path must be used.
bool fast_prepare(fast_conversion& f);

// Readies the state for a new input file.
void fast_start_file(fast_conversion& f);

// The first fill of a file: as fill_file_buff with the maximum 54000.
std::uint64_t fast_first_fill(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, ps_scan& s);

// As refill_line_buff before a record: fills (with the notice around each,
// when there is one) while the text waiting is shorter than a record and the
// input goes on.
void fast_top_up(fast_conversion& f, std::FILE* in, const reading_notice* notice,
                 int& end_flag, std::int64_t& comment_count, ps_scan& s);

// Writes records as emit_record would, at least one: see emit_fast_records.
// False when the text cannot be broken or the output cannot be written,
// error then telling which.
bool fast_emit_records(fast_conversion& f, file_rec& output, run_counters& counts,
                       int& end_of_text, ps_scan& s, conversion_error& error);

// Hands the records written so far to the output stream and waits until
// all is written. False when a write failed, error then telling so.
bool fast_write_output(fast_conversion& f, file_rec& output, conversion_error& error);
