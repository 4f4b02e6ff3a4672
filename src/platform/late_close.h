// Descriptors closed by a helper process. The close that lets go of a file
// whose last name is gone frees its pages, which for a file of megabytes
// takes long enough to hold up the files after it; in the helper, it
// overlaps them. The helper is a process, not a thread, as the runs that
// convert files at once fork their jobs, which a thread would make unsafe.
#pragma once

// Hands fd to the helper, started at the first call, and closes it here;
// the helper closes its copy, the last, soon after. Where no helper can be
// had, or it takes no more, fd is closed here only.
void close_later(int fd);
