#include "run/kept_console.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console_out.h"
#include "support/run_report.h"

// A quiet run's console shows nothing: standard error takes its quiet lines.
std::FILE* shown_on() { return quiet_run() ? stderr : console_out(); }

void show_bytes(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), shown_on());
}

void show_console_file(int fd) {
  char block[65536];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, block, sizeof block, at)) > 0; at += n)
    std::fwrite(block, 1, static_cast<std::size_t>(n), shown_on());
}

// Kept in memory (it is small): a file of no folder, so that a /tmp without
// room or inodes loses no message. A system without such files keeps it
// in a temporary file.
int kept_console() {
  const int fd = memfd_create("ruvek-console", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  std::FILE* f = std::tmpfile();
  if (!f) return -1;
  const int kept = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
  std::fclose(f);
  return kept;
}

void send_console_to(std::FILE* stream, bool quiet) {
  if (quiet)
    set_quiet_reports(stream);
  else
    set_console_out(stream);
}

void with_console_kept(const std::function<void()>& step, std::string& shown) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* kept = open_memstream(&text, &size);
  std::FILE* console = console_out();
  const bool quiet = quiet_run();
  if (kept) send_console_to(kept, quiet);
  step();
  // A quiet run's lines go to standard error.
  send_console_to(quiet ? stderr : console, quiet);
  if (kept) {
    std::fclose(kept);
    shown.assign(text, size);
    std::free(text);
  }
}

void show_kept(const std::string& shown) {
  show_bytes(shown);
  std::fflush(shown_on());
}
