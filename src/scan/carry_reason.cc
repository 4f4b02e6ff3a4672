#include "scan/carry_reason.h"

namespace {

// Each found_* flag of the scan that makes a file unsafe as text, with its
// reason. A new flag becomes a reason by one row here (and its enum value
// and text).
struct flag_reason {
  std::uint8_t ps_scan::*flag;
  carry_reason reason;
};

constexpr flag_reason flag_reasons[] = {
    {&ps_scan::found_binary, carry_reason::binary_bytes},
    {&ps_scan::found_stream, carry_reason::counted_stream},
    {&ps_scan::found_far_data, carry_reason::far_data},
    {&ps_scan::found_read_data, carry_reason::read_data},
};

}  // namespace

carry_reason reason_to_carry(const ps_scan& scan, text_outcome outcome) {
  if (outcome == text_outcome::break_error)
    return scan.found_binary ? carry_reason::binary_break : carry_reason::none;
  for (const flag_reason& f : flag_reasons)
    if (scan.*f.flag) return f.reason;
  return carry_reason::none;
}

const char* carry_reason_text(carry_reason reason) {
  switch (reason) {
    case carry_reason::none: return "";
    case carry_reason::binary_break: return "binary data that cannot be cut into records";
    case carry_reason::binary_bytes: return "binary bytes";
    case carry_reason::counted_stream: return "a stream read by byte count";
    case carry_reason::far_data: return "ASCII85 data far from its filter";
    case carry_reason::read_data:
      return "data read from currentfile by readstring or readline";
  }
  return "";
}
