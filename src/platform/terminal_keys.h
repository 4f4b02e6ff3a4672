// Decoding of the bytes a terminal sends for keys into the console's key
// codes: an ordinary key is its byte, an extended key is 0 and then its DOS
// scan code. xterm-style sequences (CSI and SS3) are understood.
#pragma once

#include <string>
#include <vector>

// DOS scan codes of the extended keys the terminal can send.
enum : int {
  scan_f1 = 59, scan_f10 = 68, scan_home = 71, scan_up = 72, scan_pgup = 73,
  scan_left = 75, scan_right = 77, scan_end = 79, scan_down = 80,
  scan_pgdn = 81, scan_insert = 82, scan_delete = 83, scan_f11 = 133,
  scan_f12 = 134
};

struct key_decoder {
  std::string pending;  // an escape sequence not yet complete
  // The last cursor position report (CSI row ; col R); 0 until one came.
  int report_row = 0;
  int report_col = 0;
};

// Takes one byte and appends the key codes it completes. A sequence that
// names no key is dropped whole.
void decode_key_byte(key_decoder& d, unsigned char byte, std::vector<int>& keys);

// No more bytes came soon enough: what is pending is taken as typed keys
// (a lone ESC is the Esc key), or dropped when it was a longer sequence.
void decode_key_timeout(key_decoder& d, std::vector<int>& keys);

// Whether a sequence has begun and not ended.
bool decoding_sequence(const key_decoder& d);
