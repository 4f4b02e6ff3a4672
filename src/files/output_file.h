// Outputs that are replaced only when they are complete: a regular output is
// written to a new file in its directory and renamed over its name at the
// end; on a failure, an exit or a deadly signal the new file is removed, so
// that an earlier output stays as it was.
#pragma once

#include <string>

#include "support/file_rec.h"

// Opens output.name for writing (ftype 0 text, 1 binary), as
// openfile(output, ftype, mode_write) would accept or refuse it, with the
// same message, before anything is written. An existing regular file (a
// symlink is followed to its target), or a name not yet taken, is written
// through a new file in the same directory (named ".ruvek-" and six
// letters or digits): with the existing file's mode
// and owner, or the mode any new file gets (0666 less the umask). A device,
// a FIFO or anything else that is not a regular file is written directly,
// as is a file in a directory the user may not add to, and another user's
// file that the sticky bit of its directory (a folder such as /tmp) keeps
// the user from replacing. An existing file
// whose directory has no room for a new one is refused ("Unable to open")
// rather than emptied. Returns true when open.
bool open_output(file_rec& output, int ftype);

// For an output that open_output writes directly (standard output, a
// device, a FIFO, a file written in place): its bytes go to a spool file
// instead until commit_output copies them out, so that a conversion may
// still be dropped (restart_output) with nothing written. A regular file
// written at its end and not for appending (standard output sent to a
// file) is written as it goes instead, and cut back to where it began on a
// restart or a discard (held_at). Returns true when
// restart_output can drop what is written (held now, or a new file that
// replaces the output only when complete); false when no spool file can be
// had (errno set; the output is then as it was).
bool hold_output(file_rec& output);

// Drops what was written to the output so far, so that it can be written
// again from its start: a held output's spool goes, a file held in place
// is cut back, a new file is made again (with open_output's message when
// it cannot be). Returns false after
// that message, the output then closed. Any other output cannot be.
bool restart_output(file_rec& output);

// Whether open_output would write the existing regular file name names in
// place (its folder takes no new file from this user, or the sticky bit
// keeps the user from replacing it), so that a failure halfway through
// would leave it partly written.
bool output_written_in_place(const std::string& name);

// Closes the output and puts the new file in place of the old. Returns
// false when the close or the rename failed, errno telling why, the new
// file then removed (no message). A held output is first copied out of its
// spool (false when that copy fails). A stream not opened by open_output is
// only closed.
bool commit_output(file_rec& output);

// Closes the output, if open, and removes its new file (or a held output's
// spool, or what a file held in place took: nothing reaches its
// destination); the file under the output's name stays as it was.
void discard_output(file_rec& output);

// What a commit gate answers (set_commit_gate).
enum : int { commit_refused = 0, commit_here = 1, commit_handed_over = 2 };

// In a process whose output another process puts in place (one file of a
// run that converts several at once): gate is asked, with the new file's
// name and its target, before the new file is renamed over its target.
// commit_refused removes the new file (commit_output then returns 0);
// commit_handed_over leaves it to the other process, which has adopted it
// (commit_output then returns true).
void set_commit_gate(int (*gate)(const char* new_path, const char* target));

// For a run that puts several outputs in place: the earlier file that an
// output replaces is let go by the closing helper (close_later), so that
// freeing its pages does not hold up the next output. A run of one file
// ends with its output, and closes it itself.
void let_replaced_files_go_later();

// A new file that another process wrote and handed over: removed on a
// deadly signal or at the exit unless put in place before. Returns its
// slot, or -1 when no slot is left (the file is then removed).
int adopt_new_file(const std::string& path);

// Renames the adopted file over target: false (errno set) with it removed.
bool put_adopted_in_place(int slot, const std::string& target);

// Removes the adopted file.
void remove_adopted(int slot);

// In a new process (fork): the files adopted are its parent's, which this
// process must neither remove nor rename.
void forget_adopted_files();
