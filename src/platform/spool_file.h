// Unlinked spool files: room on disk for bytes that must be kept for a
// while (an input read again, an output held back), never in memory.
#pragma once

// A new file opened for reading and writing with no name left (in $TMPDIR,
// else /tmp), so that it goes when it is closed, whatever ends the
// process. Returns its descriptor, or -1 (errno set).
int open_spool_file();

// Copies the bytes of from, from its offset 0 to its end, to the
// descriptor to at its own offset (sendfile, else read and write). Returns
// true; false when a read or write failed (errno set).
bool copy_spool_to(int from, int to);
