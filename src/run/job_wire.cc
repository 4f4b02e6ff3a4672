/*
 * Carries job orders over a socket between the run and a process that does its jobs. send_order
 * writes a four-byte length and then seven NUL-ended fields, with up to two open descriptors
 * attached to the same message. receive_order takes the length and the descriptors first, then
 * reads the text, whose last field tells which descriptors came. Both ends must agree on the order
 * of the fields and of the descriptors.
 */
#include "run/job_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/checks.h"

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, so the loop cannot spin without progress.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(int fd, char* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, to + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// An order as it goes to a worker: its fields NUL-ended, after its length.
std::string order_text(const job_order& o, bool input_sent) {
  // File names cannot hold a NUL, so it separates them surely: "a.ps" takes five bytes. planned is
  // not among the fields and does not travel.
  std::string text;
  for (const std::string& field :
       {o.word, o.input.name, o.output.name, o.out_name, std::to_string(o.list_at),
        std::string(o.first ? "1" : "0"), std::string(input_sent ? "1" : "0")}) {
    text += field;
    text += '\0';
  }
  return text;
}

bool read_order(const std::string& text, job_order& o, bool& input_sent) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string::npos) return false;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() != 7) return false;
  o.word = fields[0];
  o.input.name = fields[1];
  o.output.name = fields[2];
  o.out_name = fields[3];
  o.list_at = std::strtoull(fields[4].c_str(), nullptr, 10);
  o.first = fields[5] == "1";
  input_sent = fields[6] == "1";
  return true;
}

}  // namespace

received receive_order(int channel, job_order& order, int& console) {
  std::uint32_t size = 0;
  char room[CMSG_SPACE(2 * sizeof(int))];
  iovec part{&size, sizeof size};
  msghdr m{};
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  m.msg_control = room;
  m.msg_controllen = sizeof room;
  ssize_t n;
  // Asks for the four length bytes only; the descriptors arrive with them. MSG_WAITALL keeps the
  // length from coming in parts, and a closed socket gives 0, taken below as the end of the
  // orders.
  do n = recvmsg(channel, &m, MSG_WAITALL | MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(sizeof size)) return received::run_over;
  int fds[2] = {-1, -1};
  std::size_t fd_count = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
      // cmsg_len counts the header as well: with two four-byte descriptors 8 bytes remain, so
      // fd_count is 2.
      fd_count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      if (RUVEK_NEVER(fd_count > 2)) return received::run_over;
      std::memcpy(fds, CMSG_DATA(c), fd_count * sizeof(int));
    }
  std::string text(size, '\0');
  bool input_sent = false;
  if (!read_all(channel, text.data(), size) || !read_order(text, order, input_sent))
    return received::run_over;
  // A lone descriptor may be either one: with input_sent it is the input and console becomes -1,
  // without it it is the console.
  const bool console_sent = fd_count == (input_sent ? 2u : 1u);
  console = console_sent ? fds[0] : -1;
  const int input = input_sent ? fds[fd_count - 1] : -1;
  if (input < 0) return received::order;
  order.input.stream = fdopen(input, "rb");
  if (order.input.stream) return received::order;
  // A failed fdopen leaves the descriptor open; after a success the stream owns it.
  close(input);
  return received::unreadable;
}

bool send_order(int channel, const job_order& o, int console, int input) {
  const std::string text = order_text(o, input >= 0);
  std::uint32_t size = static_cast<std::uint32_t>(text.size());
  std::string bytes(reinterpret_cast<const char*>(&size), sizeof size);
  bytes += text;
  int fds[2];
  std::size_t fd_count = 0;
  // The console goes first and the input last, as receive_order picks them.
  if (console >= 0) fds[fd_count++] = console;
  if (input >= 0) fds[fd_count++] = input;
  char room[CMSG_SPACE(2 * sizeof(int))] = {};
  iovec part{bytes.data(), bytes.size()};
  msghdr m{};
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  if (fd_count > 0) {
    m.msg_control = room;
    m.msg_controllen = CMSG_SPACE(fd_count * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(fd_count * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds, fd_count * sizeof(int));
  }
  ssize_t n;
  // With MSG_NOSIGNAL a closed socket gives an error here, not a SIGPIPE that would end the run.
  do n = sendmsg(channel, &m, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  // The rest of an order cut short by the socket's room.
  if (static_cast<std::size_t>(n) == bytes.size()) return true;
  const std::size_t rest = static_cast<std::size_t>(n);
  // The descriptors went with the first part, so the rest goes by plain send; attaching them again
  // would hand over duplicates.
  for (std::size_t done = rest; done < bytes.size();) {
    const ssize_t m = send(channel, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (m < 0 && errno == EINTR) continue;
    if (m <= 0) return false;
    done += static_cast<std::size_t>(m);
  }
  return true;
}
