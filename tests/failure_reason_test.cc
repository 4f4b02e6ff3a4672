// The reasons the failure messages give: "Disk full?" only where room is
// what failed, and the message with the name in its visible form.
#include "support/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console_charset.h"

TEST(FailureReason, DiskFullOnlyWhereRoomFailed) {
  struct row {
    int error;
    std::string reason;
  };
  const row rows[] = {
      {ENOSPC, "Disk full?"},
      {EDQUOT, "Disk full?"},
      {EFBIG, "Disk full?"},
      {EPIPE, "Its reader has gone"},
      {EPERM, std::strerror(EPERM)},
      {EIO, std::strerror(EIO)},
      {EROFS, std::strerror(EROFS)},
      // A failure that set no errno is not taken for a full disk.
      {0, std::strerror(EIO)},
  };
  for (const row& r : rows) EXPECT_EQ(write_failure_reason(r.error), r.reason) << r.error;
}

TEST(FailureReason, TheMessageShowsTheNameVisibly) {
  const bool was_utf8 = console_is_utf8();
  set_console_utf8(false);
  EXPECT_EQ(write_failure_message("a\x1b[2Jb.out", "Disk full?"),
            "\nError writing to a^[[2Jb.out!  Disk full?\n");
  set_console_utf8(was_utf8);
  EXPECT_EQ(write_failure_message("-", standard_output_closed_text),
            "\nError writing to -!  Standard output is closed\n");
}
