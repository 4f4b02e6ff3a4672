#include "files/output_file.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/openfile.h"
#include "platform/deadly_signals.h"
#include "platform/late_close.h"
#include "platform/spool_file.h"

namespace {

// The new file of the output being written, if any. The signal handler
// reads its name from a fixed buffer: nothing else is safe there.
std::FILE* pending_stream = nullptr;
std::string pending_target;
char pending_path[8192];
volatile std::sig_atomic_t pending = 0;
bool cleanup_installed = false;
int (*commit_gate)(const char*, const char*) = nullptr;

// New files that other processes wrote and handed over, until they are put
// in place or removed; read by the signal handler, so a slot's name is
// whole before the slot is marked used.
constexpr int max_adopted = 2048;
char* adopted_path[max_adopted];
volatile std::sig_atomic_t adopted_used[max_adopted];

void remove_adopted_files() {
  for (int i = 0; i < max_adopted; ++i)
    if (adopted_used[i]) unlink(adopted_path[i]);
}

void remove_pending() {
  if (pending) unlink(pending_path);
  pending = 0;
  remove_adopted_files();
}

void on_deadly_signal(int sig) {
  const int saved = errno;
  if (pending) unlink(pending_path);
  remove_adopted_files();
  errno = saved;
  // The handler was reset on entry: the signal now ends the process.
  std::raise(sig);
}

bool replaced_go_later = false;

// Renames from over to. In a run of several outputs the file that to named
// is held until the rename is done and then let go by the closing helper.
int rename_over(const char* from, const char* to) {
  if (!replaced_go_later) return rename(from, to) == 0;
  const int old = open(to, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const int renamed = rename(from, to) == 0;
  const int error = errno;
  if (renamed)
    close_later(old);
  else if (old >= 0)
    close(old);
  errno = error;
  return renamed;
}

void install_cleanup() {
  if (cleanup_installed) return;
  cleanup_installed = true;
  std::atexit(remove_pending);
  catch_deadly_signals(on_deadly_signal);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that name stands for: symlinks followed, however far, to a file
// that is not one or to a name that does not exist.
std::string link_target(const std::string& name) {
  std::string path = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : directory_of(path) + "/" + target;
  }
  return path;
}

// Whether the sticky bit of the file's directory (mode 1777, as /tmp) keeps
// this user from replacing it: only the owner of the file or of the
// directory may, or root. (Root without that power is told at the rename.)
bool sticky_keeps(const std::string& path, const struct stat& file) {
  struct stat dir;
  const uid_t user = geteuid();
  return stat(directory_of(path).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
         user != 0 && file.st_uid != user && dir.st_uid != user;
}

// A new file in dir, of mode 0666 less the umask, opened for writing; its
// name in path. -1 when none can be made (errno tells why).
int create_new_file(const std::string& dir, std::string& path) {
  static unsigned long counter = 0;
  static const char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long x = static_cast<unsigned long>(getpid()) * 2654435761u ^
                      static_cast<unsigned long>(std::time(nullptr)) ^
                      (++counter * 0x9E3779B9u) ^
                      static_cast<unsigned long>(std::clock());
    std::string name = "/.ruvek-";
    for (int i = 0; i < 6; ++i) {
      name += letters[x % 62];
      x = x / 62 + counter * 7919;
    }
    path = dir + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool open_output(file_rec& output, int ftype) {
  output.write_back = false;
  if (ftype != ftype_text && ftype != ftype_binary)
    return openfile(output, ftype, mode_write);
  const std::string target = link_target(output.name);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  // A name that cannot be looked up (too long, a file where a folder
  // belongs) cannot be created either.
  if (!exists && errno != ENOENT) return openfile(output, ftype, mode_write);
  if (exists && !S_ISREG(st.st_mode)) return openfile(output, ftype, mode_write);
  if (exists) {
    // A file that cannot be written is refused as the direct open refuses it.
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return openfile(output, ftype, mode_write);
    close(fd);
    // A file the rename may not replace is written in place, as the open
    // writes it, rather than refused at the end of the whole conversion.
    if (sticky_keeps(target, st)) return openfile(output, ftype, mode_write);
  }
  std::string path;
  if (directory_of(target).size() + 16 > sizeof pending_path)
    return openfile(output, ftype, mode_write);
  install_cleanup();
  const int fd = create_new_file(directory_of(target), path);
  if (fd < 0) {
    // A folder the user may not add to is written in place, as the open
    // writes it (or refuses it). Any other failure (no room for a new file)
    // would leave the existing output emptied: it is refused.
    if (!exists || errno == EACCES || errno == EPERM)
      return openfile(output, ftype, mode_write);
    report_open_failure(output.name, errno);
    return false;
  }
  std::memcpy(pending_path, path.c_str(), path.size() + 1);
  pending = 1;
  if (exists) {
    // The file keeps its owner where that can be had (as root), and its mode.
    // A failure leaves the new file as the user's own, which is no harm.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
    }
  }
  output.stream = fdopen(fd, ftype == ftype_binary ? "wb" : "w");
  if (!output.stream) {
    const int error = errno;
    close(fd);
    remove_pending();
    report_open_failure(output.name, error);
    return false;
  }
  pending_stream = output.stream;
  pending_target = target;
  output.write_back = exists;
  return true;
}

namespace {

// Gives a held output its destination back: the spool closed, and first
// copied out when copy (0 when the flush or the copy failed, errno set).
int release_held(file_rec& output, bool copy) {
  std::FILE* spool = output.stream;
  output.stream = output.held;
  output.write_back = output.held_write_back;
  output.held = nullptr;
  int copied = 1;
  if (copy) {
    copied = std::fflush(spool) == 0 && std::fflush(output.stream) == 0 &&
             copy_spool_to(fileno(spool), fileno(output.stream));
  }
  const int error = errno;
  std::fclose(spool);
  errno = error;
  return copied;
}

// The offset a regular output not opened for appending stands at, when
// nothing of the file lies after it: there it can be written as it goes
// and cut back, with nothing of the file's earlier bytes at stake. Else -1.
std::int64_t end_to_cut_back(std::FILE* stream) {
  struct stat st;
  const int fd = fileno(stream);
  if (fd < 0 || std::fflush(stream) != 0 || fstat(fd, &st) != 0 ||
      !S_ISREG(st.st_mode))
    return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_APPEND)) return -1;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return at == st.st_size ? at : -1;
}

// Cuts an output held in place back to where it began: 1; 0 (errno set)
// when the file cannot be cut.
int cut_back(file_rec& output) {
  const std::int64_t at = output.held_at;
  output.held_at = -1;
  // What the stream still buffers is dropped, never written (a write that
  // failed for want of room would be tried again at the close).
  __fpurge(output.stream);
  return fseeko(output.stream, at, SEEK_SET) == 0 &&
         ftruncate(fileno(output.stream), at) == 0;
}

}  // namespace

bool hold_output(file_rec& output) {
  if (output.stream && (output.held || output.held_at >= 0 ||
                        output.stream == pending_stream))
    return true;
  if (!output.stream) return false;
  // Written as it goes and cut back if need be: a copy through a spool
  // would cost as much again as the conversion's own writing.
  output.held_at = end_to_cut_back(output.stream);
  if (output.held_at >= 0) return true;
  const int fd = open_spool_file();
  if (fd < 0) return false;
  std::FILE* spool = fdopen(fd, "w+b");
  if (!spool) {
    close(fd);
    return false;
  }
  output.held = output.stream;
  output.held_write_back = output.write_back;
  output.write_back = false;
  output.stream = spool;
  return true;
}

bool restart_output(file_rec& output) {
  if (output.held_at >= 0) {
    if (cut_back(output)) return true;
    report_open_failure(output.name, errno);
    close_file(output);
    return false;
  }
  if (output.held) {
    // The spool is emptied: the output's own stream is written directly.
    release_held(output, false);
    return true;
  }
  if (output.stream != pending_stream) return false;
  discard_output(output);
  return open_output(output, ftype_binary);
}

bool output_written_in_place(const std::string& name) {
  const std::string target = link_target(name);
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (sticky_keeps(target, st)) return true;
  return access(directory_of(target).c_str(), W_OK | X_OK) != 0 &&
         (errno == EACCES || errno == EPERM);
}

bool commit_output(file_rec& output) {
  output.held_at = -1;
  if (output.held && !release_held(output, true)) {
    const int error = errno;
    std::fclose(output.stream);
    output.stream = nullptr;
    errno = error;
    return false;
  }
  std::FILE* stream = output.stream;
  output.stream = nullptr;
  if (!stream) return true;
  const int closed = std::fclose(stream) == 0;
  if (stream != pending_stream || !pending) return closed;
  pending_stream = nullptr;
  // A process told not to put its output in place (commit_gate) removes
  // it; one that hands it over leaves it to the process that took it.
  const int answer =
      closed && commit_gate ? commit_gate(pending_path, pending_target.c_str())
                            : commit_here;
  if (answer == commit_handed_over) {
    pending = 0;
    return true;
  }
  const int allowed = answer != commit_refused;
  if (!allowed) errno = ECANCELED;
  if (!closed || !allowed || !rename_over(pending_path, pending_target.c_str())) {
    // The caller reports the close's or the rename's errno, not the unlink's.
    const int error = errno;
    remove_pending();
    errno = error;
    return false;
  }
  pending = 0;
  return true;
}

void discard_output(file_rec& output) {
  if (output.held) release_held(output, false);
  if (output.held_at >= 0 && output.stream && !cut_back(output)) {
  }
  std::FILE* stream = output.stream;
  output.stream = nullptr;
  if (!stream) return;
  std::fclose(stream);
  if (stream != pending_stream) return;
  pending_stream = nullptr;
  remove_pending();
}

void let_replaced_files_go_later() { replaced_go_later = true; }

void set_commit_gate(int (*gate)(const char* new_path, const char* target)) {
  commit_gate = gate;
}

int adopt_new_file(const std::string& path) {
  install_cleanup();
  for (int i = 0; i < max_adopted; ++i) {
    if (adopted_used[i]) continue;
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (!copy) break;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    std::free(adopted_path[i]);
    adopted_path[i] = copy;
    adopted_used[i] = 1;
    return i;
  }
  unlink(path.c_str());
  return -1;
}

bool put_adopted_in_place(int slot, const std::string& target) {
  if (slot < 0 || slot >= max_adopted || !adopted_used[slot]) return false;
  if (rename_over(adopted_path[slot], target.c_str())) {
    adopted_used[slot] = 0;
    return true;
  }
  const int error = errno;
  remove_adopted(slot);
  errno = error;
  return false;
}

void remove_adopted(int slot) {
  if (slot < 0 || slot >= max_adopted || !adopted_used[slot]) return;
  unlink(adopted_path[slot]);
  adopted_used[slot] = 0;
}

void forget_adopted_files() {
  for (int i = 0; i < max_adopted; ++i) adopted_used[i] = 0;
}
