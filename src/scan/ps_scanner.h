// The PostScript lexical scanner of the fill: decides, byte by byte, which
// input bytes are dropped as comment, and gives every stored byte a class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/ps_modes.h"

// The class of a stored byte, kept beside it in the file and line buffers.
// The record breaker picks its cut from the classes alone.
enum : std::uint8_t {
  psc_code = 0,     // program text outside strings and comments, white space too
  psc_string = 1,   // inside a string literal: after its '(' up to and with its ')'
  psc_hex = 2,      // inside a hex string: after its '<' up to and with its '>'
  psc_a85 = 3,      // ASCII85 text: after '<~' up to '~>', or an ASCII85 data line
  psc_comment = 4,  // a kept comment, from its '%' to its line end
  psc_dsc = 5,      // a kept DSC comment: from the second '%' of "%%" on
  psc_kind = 7,     // the mask of the kinds above
  psc_glued = 8,    // no cut right before this byte: it continues an escape
                    // sequence or a two-byte token (// << >> <~ ~>)
  psc_added = 16,   // not an input byte: added by the record breaker
};

inline int psc_kind_of(std::uint8_t cls) { return cls & psc_kind; }

// What ps_step answers for a byte that is dropped (a comment's byte).
inline constexpr int ps_dropped = -1;

// The longest look at the input that ps_judge_line takes.
inline constexpr std::size_t ps_line_lookahead = 128;

// The file's header, kept without keep_comments too (ps_scan::header): a
// first line that begins "%!" (spoolers look for it), and when it names
// "EPSF-", the comment lines after it up to "%%EndComments" (importers look
// for the bounding box there).
enum : std::uint8_t {
  ps_head_none = 0,     // no header is kept (any more), or keep_comments
  ps_head_unjudged = 1, // the file's first line is still to be judged
  ps_head_eps = 2,      // an EPS header: each comment that begins a line is
                        // kept while every line is one
  ps_head_last = 3,     // the comment that begins the coming line is the last kept
  ps_head_closing = 4,  // in the last kept line: the header ends with it
};

// ps_scan::exec_len when the line is not followed for "filter cvx exec".
inline constexpr std::uint8_t ps_no_exec = 0xFF;

// The marks a program may read a line up to (a string that begins with '%',
// such as pdftops' "(%-EOD-) eq"): at most this many, of these lengths.
inline constexpr std::size_t ps_max_marks = 8;
inline constexpr std::size_t ps_mark_min = 4, ps_mark_max = 32;
inline constexpr std::uint8_t ps_no_mark = 0xFF;  // ps_scan::mark_len: not read
inline constexpr std::uint8_t ps_judge_marks = 3;  // ps_scan::judge: for marks alone

// The lines after the name ASCII85Decode in which its data may begin.
inline constexpr int ps_a85_watch_lines = 32;

// The scanner's state: simple values, kept across the fills of one file and
// reset (except keep_comments) at the start of each file.
struct ps_scan {
  int keep_comments = 0;  // keep each comment that begins a line
  std::uint8_t mode = psm_code;
  std::uint8_t line_start = 1;   // the next byte begins a line (after an LF)
  std::uint8_t tilde = 0;        // psm_a85/psm_data: the last byte was '~'
  std::uint8_t escape = 0;       // psm_string: 1 after a backslash, 2 or 3
                                 // after one or two digits of \ddd
  std::uint8_t comment_class = psc_comment;  // psm_keep
  std::uint8_t comment_start = 0;  // psm_keep: the last byte was its '%'
  std::uint8_t comment_match = 0;  // psm_drop/psm_keep: bytes of the comment
                                   // that began "%%BeginData" so far; 0: no
  std::uint8_t name_exec = 0;    // psm_name: a token after ">>", not a /name
  std::uint8_t judge = 0;        // a line begins (1; 2: if no LF follows the
                                 // CR just taken): ps_judge_line is wanted
  std::uint8_t after_dict_end = 0;  // code: the last token was ">>"
  std::uint8_t name_len = 0;     // psm_name: bytes of the token so far
  char name[16] = {};            // psm_name: its first bytes
  std::int64_t depth = 0;        // psm_string: unclosed parentheses
  std::int32_t watch_lines = 0;  // lines left for ASCII85 data to begin
  std::uint8_t data_run = 0;     // the last line judged was ASCII85 data
  std::uint8_t watch_dsc = 0;   // the watch was opened by "%%BeginData",
                                // and its data goes on in parts
  std::uint8_t data_parts = 0;  // after a "~>" of such data: the next line
                                // may begin another part, ended by its own
                                // "~>" (a filter a scan line)
  std::uint8_t watch_unused = 0;  // the watch was opened by the name
                                  // ASCII85Decode, and no data began in it
  std::uint8_t data_block = 0;   // the lines after "/ASCII85Decode filter cvx
                                 // exec" are data, blanks and all (below)
  std::uint8_t exec_len = ps_no_exec;  // code after the name ASCII85Decode
  char exec_words[16] = {};      // up to its line end: its words so far
  std::uint8_t length_seen = 0;  // the name /Length was met
  std::uint8_t header = ps_head_none;  // the header kept (ps_head_*)
  std::uint8_t header_match = 0;  // psm_keep in an EPS header: bytes of the
                                  // comment that began "%%EndComments"; 0: no
  // What the file holds that records cannot carry:
  // Comment lines the program reads as data (without keep_comments):
  std::uint8_t mark_len = ps_no_mark;  // psm_string: its bytes so far, while
  char mark[ps_mark_max] = {};         // it may be a mark
  std::uint8_t mark_count = 0;         // the marks found
  std::uint8_t mark_lens[ps_max_marks] = {};
  char marks[ps_max_marks][ps_mark_max] = {};
  std::uint8_t keep_line = 0;  // the comment that begins this line is kept
  std::uint8_t found_binary = 0;  // a byte outside text (see below)
  std::uint8_t found_stream = 0;  // "stream" after a dictionary with /Length
  std::uint8_t found_far_data = 0;  // a watch opened by the name
                                    // ASCII85Decode ran out with no data: the
                                    // filter reads data elsewhere, which the
                                    // rules do not find ("ASCII85 data far
                                    // from its filter": djvups' ReadData)
  std::uint8_t found_read_data = 0;  // a line that reads data from
                                     // currentfile by readstring or readline
                                     // (scan/read_data_line.h); set by
                                     // the readers, not by ps_step
};

// Readies s for a new file; keep_comments stays. Without it, the first line
// is to be judged for a header (header ps_head_unjudged, judge set).
void ps_start_file(ps_scan& s);

// Takes the next input byte c: returns ps_dropped when it is dropped, else
// the class to store it with. Call ps_judge_line first when s.judge is set.
//
// The bytes that change the state, by mode; every other byte is stored with
// the class shown and leaves the state alone (so a vector fill may copy a
// run of them at once, after checking it for binary bytes, below). The
// tables ps_actions and ps_rules (ps_rules.h) state these byte sets, and
// what each byte does, once for the code; ps_step takes its actions there:
//   psm_code:   % ( < > / LF; a byte right after an LF (line_start
//               set); a CR while watch_lines > 0 or data_run; while
//               after_dict_end is set, every byte but blank, tab, CR and
//               LF; every byte while a header is kept (header set). Class
//               code.
//   psm_string: ( ) \ LF, and every byte while escape is nonzero. Class
//               string (string | glued while in an escape, after its '\').
//   psm_hex:    > LF. Class hex.
//   psm_a85:    ~ and the byte after it, LF. Class a85.
//   psm_data:   ~ and the byte after it, LF. Class a85 (a CR too: the data
//               line ends at its LF or its "~>").
//   psm_drop:   CR LF FF (the comment ends; the byte is taken as in psm_code),
//               every byte while comment_match is nonzero (at most the
//               first 10 after the '%'). Dropped.
//   psm_keep:   CR LF (the comment ends; a CR is stored with comment_class
//               and taken as a CR in psm_code would be, an LF or FF is
//               taken as in psm_code), the byte after the '%',
//               every byte while comment_match or header_match is nonzero.
//               Class comment_class.
//   psm_lt, psm_gt, psm_name: every byte.
// line_start is set by an LF in every mode and cleared by any other byte,
// so a run without LF leaves it clear once its first byte is taken.
//
// A binary byte sets found_binary: outside strings and comments, any byte
// but 0x20..0x7E, tab, LF, FF, CR and 0x04 (Control-D, the printers' end of
// job); inside a string, a control byte other than those (0x00..0x1F, 0x7F);
// bytes 0x80..0xFF are text in a string. Inside comments nothing is binary.
//
// The rules in short: a '(' outside strings and comments opens a string
// literal (the '(' itself is code), closed by its matching ')'; a '\' in a
// string escapes the next byte, or one to three octal digits; an unmatched
// ')' is code. '<<' and '>>' are code; '<~' opens an ASCII85 string closed
// by '~>'; another '<' opens a hex string closed by '>'. A '%' in code
// begins a comment up to the next CR, LF or FF: kept (as comment, or as DSC
// comment when it begins "%%") when keep_comments is set and the '%' begins
// a line, else dropped; without keep_comments the same holds for the
// comments of the header (below). '%', '(' and ')' are ordinary in hex, ASCII85 and
// data. The literal name /ASCII85Decode and a comment that begins
// "%%BeginData" open a watch: the next ps_a85_watch_lines lines are judged.
// The literal name /Length, and the token "stream" right after ">>" (when
// /Length was met), are read in psm_name.
//
// The marks, without keep_comments: a string literal in code that begins
// with '%' and a byte other than '%', '!' or a blank, of ps_mark_min to
// ps_mark_max bytes without white space, backslash or parenthesis, is a
// mark (the first ps_max_marks of them). From then on each line is judged
// (judge 3 when no ASCII85 watch asks for it): a comment that begins a line
// with a mark is kept as keep_comments keeps it (keep_line), for the
// program reads that line as data ("{ currentfile buf readline pop (%END)
// eq } exec" followed by "%END").
//
// The header, without keep_comments: the first line is judged (below); one
// that begins "%!" is kept, as keep_comments keeps it. When it names
// "EPSF-" (ps_head_eps), so is each line after it that begins with '%',
// up to the first line that does not, or up to and with the one that
// begins "%%EndComments". In program text while a header is kept, a line
// that begins with another byte, or any byte but CR and LF after a kept
// comment, ends the header (a comment after a lone CR begins no line).
int ps_step(ps_scan& s, unsigned char c);

// Judges the line that begins at ahead: its first n bytes (n is
// ps_line_lookahead, or less when the input ends before), while s.judge is
// set. A line is ASCII85 data when, after any blanks and tabs, it is made
// only of '!'..'u' and 'z', at least one, up to its CR or LF, up to a "~>",
// or up to the end of the look; or when "~>" follows those blanks. A line
// that "/ASCII85Decode filter cvx exec" ends (words and blanks alone after
// the name: the filter runs its data at once) opens a data block
// (data_block): then each line made of '!'..'u', 'z', blanks and tabs, at
// least one of the first, up to its line end or its "~>", is data, as
// Barcode Writer in Pure PostScript writes its art; a line of anything else
// ends the block and is judged as above. The
// file's first line (header ps_head_unjudged) is judged for the header
// instead: ps_head_eps when it begins "%!" and names "EPSF-" within the
// look, ps_head_last when it begins "%!" alone, else ps_head_none. Then the line is scanned in psm_data;
// its "~>" ends the data (the rest of its line is code) and the watch. A
// line judged not data ends a run of data lines (the watch goes on).
// judge is set to 1 by an LF taken in code, drop, keep or data mode while
// the watch lasts (watch_lines > 0) or a data run is open, and to 2 by a CR
// taken in code mode or ending a comment then: a lone CR ends a line for
// PostScript. With 2, nothing is judged when the look is empty or begins
// with an LF (the LF sets judge again). Else an LF sets it to 3 once a mark
// is found: the line is judged only for the mark it may begin with. It is
// cleared here.
void ps_judge_line(ps_scan& s, const unsigned char* ahead, std::size_t n);

// Whether the line that begins at ahead (n bytes, as above) is ASCII85 data.
bool ps_is_data_line(const unsigned char* ahead, std::size_t n);

// Whether it is ASCII85 data in a data block (blanks and tabs anywhere).
bool ps_is_block_line(const unsigned char* ahead, std::size_t n);

// Whether it begins a part of ASCII85 data: after any blanks and tabs, a
// byte of '!'..'u' and 'z' other than '%' (a comment, such as "%%EndData"),
// and only such bytes up to its LF or CR LF, its "~>" or the end of the look
// (a lone CR there is a line end to a program line: no part).
bool ps_is_data_part(const unsigned char* ahead, std::size_t n);
