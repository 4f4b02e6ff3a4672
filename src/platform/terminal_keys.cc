#include "platform/terminal_keys.h"

#include <cstdlib>

namespace {

constexpr unsigned char esc = 0x1B;

void extended(std::vector<int>& keys, int scan) {
  keys.push_back(0);
  keys.push_back(scan);
}

// The scan code a final byte names in CSI or SS3 form, 0 for none.
int scan_of_final(char final) {
  switch (final) {
    case 'A': return scan_up;
    case 'B': return scan_down;
    case 'C': return scan_right;
    case 'D': return scan_left;
    case 'H': return scan_home;
    case 'F': return scan_end;
    case 'P': return scan_f1;
    case 'Q': return scan_f1 + 1;
    case 'R': return scan_f1 + 2;
    case 'S': return scan_f1 + 3;
    default: return 0;
  }
}

// The scan code of "CSI n ~".
int scan_of_tilde(int n) {
  switch (n) {
    case 1: case 7: return scan_home;
    case 2: return scan_insert;
    case 3: return scan_delete;
    case 4: case 8: return scan_end;
    case 5: return scan_pgup;
    case 6: return scan_pgdn;
    case 11: case 12: case 13: case 14: case 15:
      return scan_f1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return scan_f1 + 5 + (n - 17);
    case 23: return scan_f11;
    case 24: return scan_f12;
    default: return 0;
  }
}

// A complete CSI sequence: "ESC [", parameters, final byte.
void finish_csi(key_decoder& d, std::vector<int>& keys) {
  const std::string& s = d.pending;
  const char final = s.back();
  const std::string params = s.substr(2, s.size() - 3);
  const int first = std::atoi(params.c_str());
  int scan = 0;
  if (final == '~') {
    scan = scan_of_tilde(first);
  } else if (final == 'R' && params.find(';') != std::string::npos) {
    // The answer to a cursor position query, not a key.
    d.report_row = first;
    d.report_col = std::atoi(params.c_str() + params.find(';') + 1);
  } else if (params.empty() || first == 1) {
    scan = scan_of_final(final);
  }
  if (scan) extended(keys, scan);
}

}  // namespace

void decode_key_byte(key_decoder& d, unsigned char byte, std::vector<int>& keys) {
  if (d.pending.empty()) {
    if (byte == esc)
      d.pending.push_back(static_cast<char>(byte));
    else
      keys.push_back(byte);
    return;
  }
  if (d.pending.size() == 1) {
    if (byte == '[' || byte == 'O') {
      d.pending.push_back(static_cast<char>(byte));
      return;
    }
    // ESC and a key that begins no sequence: two keys.
    d.pending.clear();
    keys.push_back(esc);
    decode_key_byte(d, byte, keys);
    return;
  }
  d.pending.push_back(static_cast<char>(byte));
  if (d.pending == "\x1b[[") return;  // the Linux console's F1 to F5
  if (d.pending.size() == 4 && d.pending.compare(0, 3, "\x1b[[") == 0) {
    if (byte >= 'A' && byte <= 'E') extended(keys, scan_f1 + (byte - 'A'));
    d.pending.clear();
    return;
  }
  if (d.pending[1] == 'O') {
    // SS3 takes one byte, after optional modifier digits.
    if (byte >= '0' && byte <= '9') return;
    const int scan = byte == 'M' ? 0 : scan_of_final(static_cast<char>(byte));
    if (byte == 'M') keys.push_back('\r');  // keypad Enter
    if (scan) extended(keys, scan);
    d.pending.clear();
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    finish_csi(d, keys);
    d.pending.clear();
  } else if (byte < 0x20 || byte > 0x7E || d.pending.size() > 32) {
    // Not a sequence after all; nothing of it counts.
    d.pending.clear();
  }
}

void decode_key_timeout(key_decoder& d, std::vector<int>& keys) {
  if (d.pending.size() <= 2)
    for (char c : d.pending) keys.push_back(static_cast<unsigned char>(c));
  d.pending.clear();
}

bool decoding_sequence(const key_decoder& d) { return !d.pending.empty(); }
