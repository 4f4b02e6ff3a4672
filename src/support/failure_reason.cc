/*
 * Words the cause of a failed write from its errno value and sets it after the output's name.
 */
#include "support/failure_reason.h"

#include <cerrno>
#include <cstring>

#include "support/visible_text.h"

const char* const standard_output_closed_text = "Standard output is closed";

const char* write_failure_reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full?";
    case EPIPE:
      return "Its reader has gone";
    // With no errno set, strerror would describe success, so EIO's text stands in.
    case 0:
      return std::strerror(EIO);
    default:
      return std::strerror(error);
  }
}

std::string write_failure_message(const std::string& name, const char* reason) {
  return "\nError writing to " + visible_text(name) + "!  " + reason + "\n";
}
