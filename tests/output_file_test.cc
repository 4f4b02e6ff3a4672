// Outputs replaced only by a complete conversion, against the built ruvek:
// signals, a console that goes away, file size and memory limits, concurrent
// runs, and the files an output name can stand for.
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/console_capture.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/spawn_ruvek.h"

namespace {

namespace fs = std::filesystem;

const std::string new_file = ".ruvek-";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Lines of words with CR LF, about size bytes: text that converts as it is.
std::string lines_of_words(std::size_t size, char letter = 'w') {
  std::string text;
  for (int i = 0; text.size() < size; ++i)
    text += std::string(1, letter) + std::to_string(i) + " add pop\r\n";
  return text;
}

std::string converted(const std::string& input) {
  return reference_conversion(input).output;
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes all of text to fd; false when the reader went away.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A run whose input is a FIFO the test feeds: the run is caught in the
// middle of its conversion, its new file open.
struct fed_run {
  spawned process;
  int feed = -1;
  fed_run(const std::string& dir, const std::vector<std::string>& args,
          const std::string& fifo) {
    spawn_options o;
    o.dir = dir;
    o.args = args;
    process = spawn_ruvek(o);
    feed = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the run
  }
  ended finish() {
    if (feed >= 0) close(feed);
    feed = -1;
    return wait_ruvek(process);
  }
};

}  // namespace

TEST(OutputFile, ADeadlySignalLeavesTheEarlierOutputAsItWas) {
  signal(SIGPIPE, SIG_IGN);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
                         SIGUSR2, SIGALRM, SIGXFSZ, SIGVTALRM};
  for (int sig : signals) {
    temp_dir dir;
    ASSERT_EQ(mkfifo((dir / "in.ps").c_str(), 0600), 0);
    write_file(dir / "in.out", "earlier output\r\n");
    fed_run run(dir.path, {"in"}, dir / "in.ps");
    ASSERT_GE(run.feed, 0);
    // More than a fill and an output buffer, so that records have been
    // written to the new file before the signal.
    EXPECT_TRUE(write_all(run.feed, lines_of_words(400000)));
    ASSERT_TRUE(name_appears(dir.path, new_file)) << strsignal(sig);
    kill(run.process.pid, sig);
    const ended e = run.finish();
    EXPECT_EQ(e.signal, sig) << strsignal(sig);
    EXPECT_EQ(read_file(dir / "in.out"), "earlier output\r\n") << strsignal(sig);
    EXPECT_TRUE(names_starting(dir.path, new_file).empty()) << strsignal(sig);
  }
}

TEST(OutputFile, ADeadlySignalEndsARunWhoseOutputIsStuck) {
  // Records to standard output, a pipe the test does not read: the writing
  // of the output waits, and the conversion waits for a free buffer.
  temp_dir dir;
  write_file(dir / "big.ps", lines_of_words(3000000));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    spawn_options o;
    o.dir = dir.path;
    o.args = {"big", "-"};
    o.close_stderr = true;  // the console
    spawned p = spawn_ruvek(o);
    ASSERT_GE(p.pid, 0);
    int waiting = 0;
    for (int i = 0; i < 1000 && waiting < 65536; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(ioctl(p.console_fd, FIONREAD, &waiting), 0);
    }
    EXPECT_GE(waiting, 65536) << "the pipe never filled";
    kill(p.pid, sig);
    int wstatus = 0;
    pid_t ended_pid = 0;
    for (int i = 0; i < 1000 && ended_pid == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ended_pid = waitpid(p.pid, &wstatus, WNOHANG);
    }
    if (ended_pid == 0) {
      kill(p.pid, SIGKILL);
      waitpid(p.pid, &wstatus, 0);
      ADD_FAILURE() << strsignal(sig) << " did not end the run";
    } else {
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << strsignal(sig);
    }
    close(p.console_fd);
  }
}

TEST(OutputFile, AConsoleThatWentAwayDoesNotEndTheConversion) {
  temp_dir dir;
  const std::string input = lines_of_words(2000000);
  write_file(dir / "big.ps", input);
  spawn_options o;
  o.dir = dir.path;
  o.args = {"big"};
  o.console_gone = true;
  const ended e = run_ruvek_with(o);
  EXPECT_EQ(e.signal, 0);
  EXPECT_EQ(e.status, 0);
  EXPECT_TRUE(read_file(dir / "big.out") == converted(input));
}

TEST(OutputFile, AReaderThatGoesAwayIsNamedAsTheCause) {
  // `ruvek big - | head -c 100`: the records' reader has gone, which is
  // said, status 1; a console in the same pipe goes with it, which is no
  // further error.
  temp_dir dir;
  const std::string input = lines_of_words(3000000);
  write_file(dir / "big.ps", input);
  const std::string closing = "\n\xC8" + std::string(59, '\xCD') + "\xBC\n";
  struct row {
    const char* console;  // where standard error goes
    bool seen;            // the console is the file err
  };
  for (const row& r : {row{"2>err", true}, row{"2>&1", false}}) {
    std::remove((dir / "err").c_str());
    const command_result got = run_command(
        {"bash", "-c",
         "cd \"$0\" && LC_ALL=C \"$1\" big - " + std::string(r.console) +
             " | head -c 100 >head; echo \"${PIPESTATUS[0]}\" >status",
         dir.path, RUVEK_BINARY},
        60);
    ASSERT_EQ(got.status, 0) << r.console;
    EXPECT_EQ(read_file(dir / "status"), "1\n") << r.console;
    if (r.seen) {
      const std::string err = read_file(dir / "err");
      const std::string tail = closing + "\a\nError writing to -!  Its reader has gone\n";
      ASSERT_GE(err.size(), tail.size());
      EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
      EXPECT_EQ(read_file(dir / "head"), converted(input).substr(0, 100));
    }
  }
}

TEST(OutputFile, AFileSizeLimitLeavesTheEarlierOutputAsItWas) {
  const std::string input = lines_of_words(600000);
  for (bool ignored : {false, true}) {
    temp_dir dir;
    write_file(dir / "big.ps", input);
    write_file(dir / "big.out", "earlier output\r\n");
    spawn_options o;
    o.dir = dir.path;
    o.args = {"big"};
    o.file_size_limit = 200000;
    o.ignore_sigxfsz = ignored;
    const ended e = run_ruvek_with(o);
    if (ignored) {
      // The write fails instead: the conversion's failed write.
      EXPECT_EQ(e.status, 1);
      EXPECT_TRUE(contains(e.console, "\a\nError writing to big.out!  Disk full?\n"))
          << e.console;
    } else {
      EXPECT_EQ(e.signal, SIGXFSZ);
    }
    EXPECT_EQ(read_file(dir / "big.out"), "earlier output\r\n") << ignored;
    EXPECT_TRUE(names_starting(dir.path, new_file).empty()) << ignored;
  }
}

TEST(OutputFile, NoMemoryForTheBuffersLeavesTheEarlierOutputAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own mappings do not start under a heap limit";
#endif
  // The heap limit where the run starts but its buffers cannot be had
  // depends on the C library: the limits are tried in turn.
  temp_dir dir;
  write_file(dir / "in.ps", "72 720 moveto\r\n");
  int short_of_memory = 0;
  for (long kib = 150; kib <= 1500; kib += 25) {
    write_file(dir / "in.out", "earlier output\r\n");
    spawn_options o;
    o.dir = dir.path;
    o.args = {"in"};
    o.data_limit = kib * 1024;
    const ended e = run_ruvek_with(o);
    if (!contains(e.console, "\nNot enough memory for ")) continue;
    ++short_of_memory;
    EXPECT_EQ(e.status, 1) << kib;
    EXPECT_EQ(read_file(dir / "in.out"), "earlier output\r\n") << kib;
    EXPECT_TRUE(names_starting(dir.path, new_file).empty()) << kib;
  }
  EXPECT_GT(short_of_memory, 0);
}

namespace {

// A number from the run's /proc status ("VmData:" in KiB, "Threads:"), -1
// when it is not there.
long proc_status(pid_t pid, const std::string& field) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("\n" + field);
  if (at == std::string::npos) return -1;
  return std::strtol(status.c_str() + at + 1 + field.size(), nullptr, 10);
}

// What a run of big.ps -> big.out needs with everything it can use (the fast
// path's buffers, the output's writing thread): its heap and mappings
// (VmData) and its address space (VmPeak), in bytes, read once the threads
// run (what a run needs does not grow with its input). Measured under an address-space limit of 64 MiB, which leaves out
// the 64 MiB that the C library reserves for a second thread's heap and
// does without. {-1, -1} when the thread never ran.
std::pair<long, long> room_for_everything() {
  // More than two output buffers of records once the blocks of 512 KiB that
  // fit are read from the FIFO.
  const std::string input = lines_of_words(3000000);
  temp_dir dir;
  EXPECT_EQ(mkfifo((dir / "big.ps").c_str(), 0600), 0);
  spawn_options o;
  o.dir = dir.path;
  o.args = {"big"};
  o.close_stdout = true;  // the console, unread
  o.address_limit = 64L << 20;
  spawned p = spawn_ruvek(o);
  const int feed = open((dir / "big.ps").c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_TRUE(write_all(feed, input));
  std::pair<long, long> room{-1, -1};
  // The input stays open: the run waits for more with everything in use.
  for (int i = 0; i < 1000 && room.first < 0; ++i) {
    // The run's own thread, the one that reads the FIFO ahead of it, and
    // the output's writing thread.
    if (proc_status(p.pid, "Threads:") == 3)
      room = {proc_status(p.pid, "VmData:") << 10, proc_status(p.pid, "VmPeak:") << 10};
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(feed);
  const ended e = wait_ruvek(p);
  EXPECT_EQ(e.status, 0);
  EXPECT_TRUE(read_file(dir / "big.out") == converted(input));
  return room;
}

spawn_options limited_run(const std::string& dir, int resource, long limit) {
  spawn_options o;
  o.dir = dir;
  o.args = {"big"};
  o.close_stderr = true;  // the dynamic loader's complaints
  (resource == RLIMIT_DATA ? o.data_limit : o.address_limit) = limit;
  return o;
}

// Whether ruvek starts at all under the limit: below some size the kernel
// or the dynamic loader refuses it before any of its code runs (SIGSEGV at
// the exec, status 127), and it shows nothing.
bool starts_under(const std::string& dir, int resource, long limit) {
  const ended e = run_ruvek_with(limited_run(dir, resource, limit));
  return e.signal == 0 && e.status != 127 && !e.console.empty();
}

}  // namespace

namespace {

// Converts big.ps under the limit (resource RLIMIT_DATA or RLIMIT_AS) at
// every 10 KiB from the smallest limit that ruvek starts under to room for
// everything and a margin: each run that starts writes the whole output or
// says that memory is short, status 1, and leaves the earlier output; none
// ends by a signal.
void sweep_memory_limit(int resource) {
  // An output of more than two buffers, so that its writing thread starts.
  const std::string input = lines_of_words(2300000);
  const std::string expected = converted(input);
  const std::pair<long, long> room = room_for_everything();
  ASSERT_GT(room.first, 0) << "the output's writing thread never ran";
  const long step = 10 * 1024;
  const long need = resource == RLIMIT_DATA ? room.first : room.second;
  const long top = (need + (512L << 10)) / step * step;
  // The smallest limit it starts under, found by halving.
  long low = 0, high = top;
  {
    temp_dir probe;
    write_file(probe / "big.ps", input);
    ASSERT_TRUE(starts_under(probe.path, resource, high));
    while (high - low > step) {
      const long mid = (low + high) / 2;
      (starts_under(probe.path, resource, mid) ? high : low) = mid;
    }
  }
  struct step_result {
    ended e;
    bool whole = false;    // big.out the whole output
    bool earlier = false;  // big.out the earlier output
    bool new_file_left = false;
  };
  const long first = high / step * step;
  std::vector<step_result> results(static_cast<std::size_t>((top - first) / step + 1));
  // Four runs at a time, each in a folder of its own.
  const std::size_t at_once = 4;
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < at_once; ++w) {
    workers.emplace_back([&, w] {
      temp_dir dir;
      write_file(dir / "big.ps", input);
      for (std::size_t i = w; i < results.size(); i += at_once) {
        write_file(dir / "big.out", "earlier output\r\n");
        step_result& r = results[i];
        r.e = run_ruvek_with(
            limited_run(dir.path, resource, first + static_cast<long>(i) * step));
        const std::string output = read_file(dir / "big.out");
        r.whole = output == expected;
        r.earlier = output == "earlier output\r\n";
        r.new_file_left = !names_starting(dir.path, new_file).empty();
      }
    });
  }
  for (std::thread& t : workers) t.join();
  int whole = 0, short_of_memory = 0;
  long last_not_started = -1, first_whole = -1;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const step_result& r = results[i];
    const long limit = first + static_cast<long>(i) * step;
    const std::string at = std::to_string(limit >> 10) + " KiB";
    // Near the smallest size the loader's needs vary with where the system
    // places the libraries: a run may not start.
    if (r.e.status == 127 && r.e.console.empty()) {
      last_not_started = limit;
      EXPECT_TRUE(r.earlier) << at;
      continue;
    }
    EXPECT_EQ(r.e.signal, 0) << at << ": " << strsignal(r.e.signal);
    EXPECT_FALSE(r.new_file_left) << at;
    if (r.e.status == 0) {
      ++whole;
      if (first_whole < 0) first_whole = limit;
      EXPECT_TRUE(r.whole) << at;
    } else {
      ++short_of_memory;
      EXPECT_EQ(r.e.status, 1) << at;
      EXPECT_TRUE(contains(r.e.console, "\a\nNot enough memory"))
          << at << "\n" << r.e.console.substr(0, 2000);
      EXPECT_TRUE(r.earlier) << at;
    }
  }
  // Too little room to start in only below the room for a whole output.
  EXPECT_LT(last_not_started, first_whole);
  EXPECT_GT(short_of_memory, 0);
  EXPECT_GT(whole, 0);
  // With room for everything the output is whole.
  EXPECT_EQ(results.back().e.status, 0);
}

}  // namespace

TEST(OutputFile, UnderAHeapLimitTheOutputIsWholeOrNone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a heap limit";
#endif
  sweep_memory_limit(RLIMIT_DATA);
}

TEST(OutputFile, UnderAnAddressSpaceLimitTheOutputIsWholeOrNone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an "
                  "address-space limit (ulimit -v)";
#endif
  sweep_memory_limit(RLIMIT_AS);
}

TEST(OutputFile, TwoRunsWritingOneOutputLeaveOneWholeOutput) {
  signal(SIGPIPE, SIG_IGN);
  temp_dir dir;
  ASSERT_EQ(mkfifo((dir / "a.ps").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "b.ps").c_str(), 0600), 0);
  const std::string a = lines_of_words(300000, 'a');
  const std::string b = lines_of_words(300000, 'b');
  fed_run run_a(dir.path, {"a", "same"}, dir / "a.ps");
  fed_run run_b(dir.path, {"b", "same"}, dir / "b.ps");
  // Each writes in turn while the other is in the middle of its output.
  const std::size_t half = 150000;
  EXPECT_TRUE(write_all(run_a.feed, a.substr(0, half)));
  EXPECT_TRUE(write_all(run_b.feed, b.substr(0, half)));
  EXPECT_TRUE(write_all(run_a.feed, a.substr(half)));
  EXPECT_TRUE(write_all(run_b.feed, b.substr(half)));
  const ended ea = run_a.finish();
  const ended eb = run_b.finish();
  EXPECT_EQ(ea.status, 0);
  EXPECT_EQ(eb.status, 0);
  const std::string out = read_file(dir / "same.out");
  EXPECT_TRUE(out == converted(a) || out == converted(b));
  EXPECT_TRUE(names_starting(dir.path, new_file).empty());
}

TEST(OutputFile, ModesLinksDevicesAndTheBreakError) {
  const std::string input = "1 2 add pop\r\n";
  {
    // An existing output keeps its mode; a new one gets 0666 less the umask.
    temp_dir dir;
    write_file(dir / "in.ps", input);
    write_file(dir / "kept.out", "old");
    ASSERT_EQ(chmod((dir / "kept.out").c_str(), 0604), 0);
    spawn_options o;
    o.dir = dir.path;
    o.umask_value = 027;
    o.args = {"in", "kept"};
    EXPECT_EQ(run_ruvek_with(o).status, 0);
    o.args = {"in", "fresh"};
    EXPECT_EQ(run_ruvek_with(o).status, 0);
    EXPECT_EQ(mode_of(dir / "kept.out"), 0604u);
    EXPECT_EQ(mode_of(dir / "fresh.out"), 0640u);
    EXPECT_EQ(read_file(dir / "kept.out"), converted(input));
    if (geteuid() == 0) {
      // Where the run may set it (as root), another user's output keeps
      // its owner and group.
      write_file(dir / "theirs.out", "old");
      ASSERT_EQ(chown((dir / "theirs.out").c_str(), 65534, 65534), 0);
      o.args = {"in", "theirs"};
      EXPECT_EQ(run_ruvek_with(o).status, 0);
      struct stat st;
      ASSERT_EQ(stat((dir / "theirs.out").c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
      EXPECT_EQ(read_file(dir / "theirs.out"), converted(input));
    }
  }
  {
    // A symlinked output: the link stays, its target is replaced; a
    // dangling link into a folder creates the target; one into a missing
    // folder is refused with the open's message, nothing created.
    temp_dir dir;
    fs::create_directories(dir / "real");
    write_file(dir / "in.ps", input);
    write_file(dir / "real/target.out", "old");
    ASSERT_EQ(symlink("real/target.out", (dir / "link.out").c_str()), 0);
    ASSERT_EQ(symlink("real/later.out", (dir / "dangling.out").c_str()), 0);
    ASSERT_EQ(symlink("missing/x.out", (dir / "nowhere.out").c_str()), 0);
    EXPECT_EQ(run_ruvek(dir.path, {"in", "link"}).status, 0);
    EXPECT_EQ(run_ruvek(dir.path, {"in", "dangling"}).status, 0);
    const run_result refused = run_ruvek(dir.path, {"in", "nowhere"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.console,
                         "\a\n* * * openfile: Unable to open nowhere.out: No such file or directory * * * \n\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.out"));
    EXPECT_EQ(read_file(dir / "real/target.out"), converted(input));
    EXPECT_EQ(read_file(dir / "real/later.out"), converted(input));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(names_starting(dir / "real", new_file).empty());
    EXPECT_TRUE(names_starting(dir.path, new_file).empty());
  }
  {
    // A FIFO as the output is written directly, as a pipe.
    signal(SIGPIPE, SIG_IGN);
    temp_dir dir;
    write_file(dir / "in.ps", input);
    ASSERT_EQ(mkfifo((dir / "in.out").c_str(), 0600), 0);
    spawn_options o;
    o.dir = dir.path;
    o.args = {"in"};
    spawned p = spawn_ruvek(o);
    const int reader = open((dir / "in.out").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(wait_ruvek(p).status, 0);
    EXPECT_EQ(got, converted(input));
  }
  {
    // The break error replaces the output: its last line shows the text.
    temp_dir dir;
    const std::string unbreakable = "ok\r\n" + std::string(90, 'x') + "\r\n";
    write_file(dir / "in.ps", unbreakable);
    write_file(dir / "in.out", "old");
    EXPECT_EQ(run_ruvek(dir.path, {"in"}).status, 1);
    EXPECT_EQ(read_file(dir / "in.out"), "ok\r\n" + std::string(80, 'x') + "\n");
    EXPECT_TRUE(names_starting(dir.path, new_file).empty());
  }
}

TEST(OutputFile, PermissionsAreThoseOfTheDirectOpen) {
  // Permissions that root passes over: run as an unprivileged user.
  const uid_t uid = geteuid() == 0 ? 65534 : geteuid();
  const gid_t gid = geteuid() == 0 ? 65534 : getegid();
  temp_dir dir;
  const std::string binary = dir / "ruvek";
  fs::copy_file(RUVEK_BINARY, binary);
  write_file(dir / "in.ps", "1 2 add pop\r\n");
  write_file(dir / "locked.out", "old");
  fs::create_directories(dir / "closed");
  write_file(dir / "closed/open.out", "old");
  for (const char* name : {"", "ruvek", "in.ps", "locked.out", "closed", "closed/open.out"})
    ASSERT_EQ(chown((dir / name).c_str(), uid, gid), 0) << name;
  ASSERT_EQ(chmod((dir / "locked.out").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0555), 0);
  // A file that may not be written is refused before anything is written.
  const run_result r = run_ruvek_as(uid, gid, binary, dir.path, {"in", "locked"});
  if (r.status == cannot_switch_user)
    GTEST_SKIP() << "cannot run ruvek as an unprivileged user here";
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.console, "\a\n* * * openfile: Unable to open locked.out: Permission denied * * * \n\n"));
  EXPECT_EQ(read_file(dir / "locked.out"), "old");
  EXPECT_TRUE(names_starting(dir.path, new_file).empty());
  // A writable file in a folder that takes no new file is written in place.
  const run_result in_place =
      run_ruvek_as(uid, gid, binary, dir.path, {"in", "closed/open"});
  EXPECT_EQ(in_place.status, 0);
  EXPECT_EQ(read_file(dir / "closed/open.out"), converted("1 2 add pop\r\n"));
}

TEST(OutputFile, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
  // In a folder of mode 1777 (as /tmp) only a file's owner may replace it:
  // the rename at the end would be refused. Another user's file that the
  // user may write is written in place instead; the user's own file is
  // replaced as anywhere else. Run as an unprivileged user.
  const uid_t uid = geteuid() == 0 ? 65534 : geteuid();
  const gid_t gid = geteuid() == 0 ? 65534 : getegid();
  if (geteuid() != 0) GTEST_SKIP() << "the test makes another user's file: run it as root";
  const std::string input = "1 2 add pop\r\n";
  temp_dir dir;
  const std::string binary = dir / "ruvek";
  fs::copy_file(RUVEK_BINARY, binary);
  write_file(dir / "in.ps", input);
  fs::create_directories(dir / "sticky");
  write_file(dir / "sticky/s.out", "another user's");
  write_file(dir / "sticky/own.out", "the user's own");
  for (const char* name : {"", "ruvek", "in.ps", "sticky/own.out"})
    ASSERT_EQ(chown((dir / name).c_str(), uid, gid), 0) << name;
  ASSERT_EQ(chmod((dir / "sticky").c_str(), 01777), 0);
  ASSERT_EQ(chmod((dir / "sticky/s.out").c_str(), 0666), 0);
  // With protected_regular set, Linux refuses to open another user's file
  // in such a folder for writing at all.
  const bool protected_regular = read_file("/proc/sys/fs/protected_regular") != "0\n" &&
                                 !read_file("/proc/sys/fs/protected_regular").empty();
  const run_result r = run_ruvek_as(uid, gid, binary, dir.path, {"in", "sticky/s"});
  if (r.status == cannot_switch_user)
    GTEST_SKIP() << "cannot run ruvek as an unprivileged user here";
  if (protected_regular) {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.console, "Unable to open sticky/s.out")) << r.console;
    EXPECT_EQ(read_file(dir / "sticky/s.out"), "another user's");
  } else {
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(read_file(dir / "sticky/s.out"), converted(input));
    struct stat st;
    ASSERT_EQ(stat((dir / "sticky/s.out").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the file was replaced, not written";
  }
  const run_result own = run_ruvek_as(uid, gid, binary, dir.path, {"in", "sticky/own"});
  EXPECT_EQ(own.status, 0) << own.console;
  EXPECT_EQ(read_file(dir / "sticky/own.out"), converted(input));
  EXPECT_TRUE(names_starting(dir / "sticky", new_file).empty());
}

TEST(OutputFile, APairWhoseOutputTheRunWroteIsRefused) {
  temp_dir dir;
  // Names are lower-cased: both entries name the pair a.ps, a.out; the
  // second is refused as a name listed twice.
  write_file(dir / "list.dat", "DIRECTORY\r\na\r\nA\r\nz\r\n");
  write_file(dir / "a.ps", "alpha file\r\n");
  write_file(dir / "z.ps", "zulu file\r\n");
  const run_result r = run_ruvek(dir.path, {"list.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.console, "\a\na.ps is listed twice\n\n\n1 listed file was not converted: z.ps\n\a\n\nDone\n"))
      << r.console;
  EXPECT_EQ(read_file(dir / "a.out"), converted("alpha file\r\n"));
  EXPECT_FALSE(fs::exists(dir / "z.out"));
}

TEST(OutputFile, CommitAndDiscardInProcess) {
  temp_dir dir;
  file_rec out;
  out.name = dir / "x.out";
  write_file(out.name, "old");
  {
    ASSERT_EQ(open_output(out, ftype_binary), 1);
    std::fputs("new", out.stream);
    EXPECT_EQ(read_file(out.name), "old");
    EXPECT_EQ(names_starting(dir.path, new_file).size(), 1u);
    discard_output(out);
    EXPECT_EQ(out.stream, nullptr);
    EXPECT_EQ(read_file(out.name), "old");
    EXPECT_TRUE(names_starting(dir.path, new_file).empty());
  }
  {
    ASSERT_EQ(open_output(out, ftype_binary), 1);
    // It replaces a file: its writing back may begin as it is written.
    EXPECT_TRUE(out.write_back);
    std::fputs("new", out.stream);
    EXPECT_EQ(commit_output(out), 1);
    EXPECT_EQ(out.stream, nullptr);
    EXPECT_EQ(read_file(out.name), "new");
    EXPECT_TRUE(names_starting(dir.path, new_file).empty());
  }
  {
    // A new file is left to the kernel's own pace.
    file_rec fresh;
    fresh.name = dir / "fresh.out";
    fresh.write_back = true;
    ASSERT_EQ(open_output(fresh, ftype_binary), 1);
    EXPECT_FALSE(fresh.write_back);
    EXPECT_EQ(commit_output(fresh), 1);
  }
}

TEST(OutputFile, AHeldOutputReachesItsDestinationOnlyWhenCommitted) {
  // A pipe as the output is written directly: held, nothing reaches it
  // before the commit; a restart drops what was held; a discard sends
  // nothing.
  enum class end { commit, restart_then_commit, discard };
  for (const end e : {end::commit, end::restart_then_commit, end::discard}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    file_rec out{fdopen(fds[1], "wb"), "-"};
    ASSERT_EQ(hold_output(out), 1);
    EXPECT_NE(out.held, nullptr);
    std::fputs("text records\r\n", out.stream);
    std::fflush(out.stream);
    char got[64];
    EXPECT_EQ(read(fds[0], got, sizeof got), -1);  // nothing yet
    std::string want;
    if (e == end::restart_then_commit) {
      ASSERT_EQ(restart_output(out), 1);
      EXPECT_EQ(out.held, nullptr);
      std::fputs("encoded\r\n", out.stream);
      want = "encoded\r\n";
    } else if (e == end::commit) {
      want = "text records\r\n";
    }
    if (e == end::discard)
      discard_output(out);
    else
      EXPECT_EQ(commit_output(out), 1);
    const ssize_t n = read(fds[0], got, sizeof got);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), want);
    close(fds[0]);
  }
}

TEST(OutputFile, ANewFileNeedsNoHoldingAndRestartsEmpty) {
  temp_dir dir;
  write_file(dir / "out.ps", "earlier");
  file_rec out{nullptr, dir / "out.ps"};
  ASSERT_EQ(open_output(out, ftype_binary), 1);
  EXPECT_EQ(hold_output(out), 1);
  EXPECT_EQ(out.held, nullptr);
  std::fputs("dropped", out.stream);
  ASSERT_EQ(restart_output(out), 1);
  EXPECT_EQ(read_file(dir / "out.ps"), "earlier");
  std::fputs("kept", out.stream);
  ASSERT_EQ(commit_output(out), 1);
  EXPECT_EQ(read_file(dir / "out.ps"), "kept");
}

TEST(OutputFile, AFileWrittenAtItsEndIsHeldInPlaceAndCutBack) {
  // Standard output sent to a file: written as it goes, cut back to where
  // it began. A file opened for appending, or with bytes after the offset,
  // is held in a spool instead, so that nothing of it is at stake.
  enum class end { commit, restart_then_commit, discard };
  struct form {
    const char* name;
    int flags;
    bool seek_to_start;  // bytes of the file lie after the offset
    bool in_place;
  };
  const form forms[] = {
      {"truncated", O_WRONLY | O_TRUNC, false, true},
      {"at its end", O_WRONLY, false, true},
      {"appending", O_WRONLY | O_APPEND, false, false},
      {"bytes after the offset", O_WRONLY, true, false},
  };
  for (const form& f : forms) {
    for (const end e : {end::commit, end::restart_then_commit, end::discard}) {
      SCOPED_TRACE(f.name);
      temp_dir dir;
      const std::string path = dir / "stdout.ps";
      write_file(path, "earlier\n");
      const int fd = open(path.c_str(), f.flags);
      ASSERT_GE(fd, 0);
      const std::string before = (f.flags & O_TRUNC) ? "" : "earlier\n";
      if (!f.seek_to_start) lseek(fd, 0, SEEK_END);
      file_rec out{fdopen(fd, "wb"), "-"};
      ASSERT_EQ(hold_output(out), 1);
      EXPECT_EQ(out.held_at >= 0, f.in_place);
      EXPECT_EQ(out.held != nullptr, !f.in_place);
      std::fputs("text records\r\n", out.stream);
      std::fflush(out.stream);
      std::fputs("still buffered", out.stream);
      std::string want = f.seek_to_start ? "earlier\n" : before;
      if (e == end::restart_then_commit) {
        ASSERT_EQ(restart_output(out), 1);
        EXPECT_EQ(out.held_at, -1);
        EXPECT_EQ(read_file(path), want);
        std::fputs("encoded\r\n", out.stream);
        want = f.seek_to_start ? "encoded\r\n" : before + "encoded\r\n";
      } else if (e == end::commit) {
        want = f.seek_to_start ? "text records\r\nstill buffered"
                               : before + "text records\r\nstill buffered";
      }
      if (e == end::discard)
        discard_output(out);
      else
        EXPECT_EQ(commit_output(out), 1);
      EXPECT_EQ(read_file(path), want);
    }
  }
}
