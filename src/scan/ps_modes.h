// The modes of the PostScript scanner (ps_scanner.h), apart so that the
// rules table (ps_rules.h) can name them.
#pragma once

#include <cstddef>
#include <cstdint>

enum : std::uint8_t {
  psm_code,      // program text
  psm_lt,        // code, right after '<': "<<", "<~" or a hex string
  psm_gt,        // code, right after '>': perhaps ">>"
  psm_string,    // in a string literal (depth > 0)
  psm_hex,       // in a hex string
  psm_a85,       // in a <~ ~> string
  psm_data,      // in an ASCII85 data line
  psm_drop,      // in a comment that is dropped
  psm_keep,      // in a kept comment (class in comment_class)
  psm_name,      // code, reading a name after '/' or the token after ">>"
};

inline constexpr std::size_t ps_mode_count = psm_name + 1;
