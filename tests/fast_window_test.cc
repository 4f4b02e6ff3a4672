// The whole-window fill's scanners against simple loops over the same
// bytes: the string parity and the bytes a backslash escapes, the strings
// and dropped comments of a window, its lone LFs and its store. (Nothing to
// test in a build without byte vectors.)
#include "fast/fast_window.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#if RUVEK_BYTE_VECTORS
namespace {

using namespace fast_window;

// Bit k set when an odd number of the bits 0..k of x are set.
std::uint64_t parity_by_loop(std::uint64_t x) {
  std::uint64_t r = 0;
  bool odd = false;
  for (int k = 0; k < 64; ++k) {
    odd ^= (x >> k) & 1;
    r |= std::uint64_t{odd} << k;
  }
  return r;
}

std::vector<std::uint64_t> masks() {
  std::vector<std::uint64_t> m = {0, 1, ~std::uint64_t{0}, std::uint64_t{1} << 63,
                                  0x5555555555555555u, 0xAAAAAAAAAAAAAAAAu,
                                  0x8000000000000001u, 0x00FF00FF00FF00FFu};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    // Sparse ones as well as dense ones: parentheses and backslashes are
    // few in a window.
    const std::uint64_t a = rng(), b = rng(), c = rng();
    m.push_back(i % 2 ? a : a & b & c);
  }
  return m;
}

TEST(FastWindow, StringParityIsThePrefixXor) {
  for (std::uint64_t x : masks()) ASSERT_EQ(prefix_xor(x), parity_by_loop(x)) << std::hex << x;
}

// The escaped bytes by walking the window: a backslash escapes the byte
// after it unless it is escaped itself.
std::uint64_t escaped_by_loop(std::uint64_t backslash, bool carry_in, bool& carry_out) {
  std::uint64_t r = 0;
  bool escaping = carry_in;
  for (int k = 0; k < 64; ++k) {
    if (escaping) {
      r |= std::uint64_t{1} << k;
      escaping = false;
    } else {
      escaping = (backslash >> k) & 1;
    }
  }
  carry_out = escaping;
  return r;
}

TEST(FastWindow, EscapedBytesFollowTheOddRunsOfBackslashes) {
  for (std::uint64_t x : masks()) {
    for (bool carry_in : {false, true}) {
      bool want_out = false, got_out = false;
      const std::uint64_t want = escaped_by_loop(x, carry_in, want_out);
      ASSERT_EQ(escaped_bits(x, carry_in, got_out), want) << std::hex << x << " " << carry_in;
      ASSERT_EQ(got_out, want_out) << std::hex << x << " " << carry_in;
    }
  }
}

// A window of random bytes drawn from alphabet, with room for the loads
// past it.
struct window_text {
  char bytes[2 * width] = {};
};

window_text random_window(std::mt19937_64& rng, const std::string& alphabet) {
  window_text t;
  for (std::size_t k = 0; k < width; ++k) t.bytes[k] = alphabet[rng() % alphabet.size()];
  return t;
}

window_bits bits_of(const window_text& t) {
  window_bits b;
  find_bits<byte_vectors::bytes16>(t.bytes, b);
  if (b.odd) sort_odd(t.bytes, b);
  return b;
}

TEST(FastWindow, TheEscapeScannerCarriesARunOfBackslashesAcrossWindows) {
  std::mt19937_64 rng(11);
  for (int run = 0; run < 200; ++run) {
    // Windows of mostly backslashes, as one stream.
    escape_scanner scanner;
    bool escaping = false;
    for (int n = 0; n < 8; ++n) {
      const window_text t = random_window(rng, run % 2 ? "\\\\a" : "\\a(");
      const std::uint64_t got = scanner.next(bits_of(t).backslash);
      std::uint64_t want = 0;
      for (std::size_t k = 0; k < width; ++k) {
        if (escaping) want |= std::uint64_t{1} << k;
        escaping = !escaping && t.bytes[k] == '\\';
      }
      ASSERT_EQ(got, want) << run << " " << n;
      ASSERT_EQ(scanner.next_escaped, escaping) << run << " " << n;
    }
  }
}

// The strings and comments of a window by walking it a byte at a time
// from mode; declined when the scanner would take a byte itself, unknown
// when the text scanner need not see it (a backslash in program text,
// which the window declines after).
struct walked {
  text_block tb;
  std::uint8_t mode = psm_code;
  bool declined = false, unknown = false;
};

walked walk(const window_text& t, std::uint8_t mode, bool escaping) {
  walked r;
  std::size_t comment_at = width;
  for (std::size_t k = 0; k < width; ++k) {
    const char c = t.bytes[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (mode == psm_drop) {
      if (c != '\r' && c != '\n') {
        r.tb.dropped |= bit;
        continue;
      }
      r.tb.comment_ends |= bit;
      mode = psm_code;
      continue;
    }
    if (mode == psm_string) {
      r.tb.in_string |= bit;
      if (escaping) {
        escaping = false;
      } else if (c == '\\') {
        escaping = true;
      } else if (c == '(') {
        r.declined = true;  // a string that nests
      } else if (c == ')') {
        mode = psm_code;
      }
      continue;
    }
    if (c == '\\') r.unknown = true;
    if (c == ')') r.declined = true;
    if (c == '(') mode = psm_string;
    if (c == '%') {
      r.tb.dropped |= bit;
      mode = psm_drop;
      comment_at = k;
    }
  }
  // A comment that runs on may yet be "%%BeginData".
  if (mode == psm_drop && comment_at < width &&
      std::string_view(ps_begin_data).starts_with(
          std::string_view(t.bytes + comment_at, width - comment_at)))
    r.declined = true;
  r.mode = mode;
  return r;
}

TEST(FastWindow, TheTextScannerFindsStringsAndCommentsAsAWalkDoes) {
  std::mt19937_64 rng(5);
  int compared = 0, declined = 0;
  for (int run = 0; run < 20000; ++run) {
    const window_text t = random_window(rng, run % 3 ? "ab  ()%\\\n\r" : "a%%\n");
    const std::uint8_t modes[] = {psm_code, psm_string, psm_drop};
    const std::uint8_t mode = modes[rng() % 3];
    const bool escaping = mode == psm_string && rng() % 4 == 0;
    const walked want = walk(t, mode, escaping);
    if (want.unknown) continue;
    escape_scanner escapes{escaping};
    text_scanner scanner{mode};
    const window_bits b = bits_of(t);
    text_block tb;
    const bool taken = scanner.next(t.bytes, b, escapes.next(b.backslash), window_context{},
                                    false, tb);
    const std::string what = std::string(t.bytes, width) + " from mode " + std::to_string(mode);
    ASSERT_EQ(taken, !want.declined) << what;
    if (!taken) {
      ++declined;
      continue;
    }
    ++compared;
    ASSERT_EQ(tb.in_string, want.tb.in_string) << what;
    ASSERT_EQ(tb.dropped, want.tb.dropped) << what;
    ASSERT_EQ(tb.comment_ends, want.tb.comment_ends) << what;
    ASSERT_EQ(scanner.mode, want.mode) << what;
  }
  // Both outcomes are met often.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(declined, 1000);
}

TEST(FastWindow, TheTextScannerDeclinesWhatTheRunMustJudge) {
  struct row {
    const char* name;
    std::string text;
    window_context x;
    bool line_start;
    bool taken;
  };
  const row rows[] = {
      {"a dropped comment", "a %b\nc", {}, false, true},
      {"a kept comment", "a %b\nc", {true, false}, false, false},
      {"a comment after a line end, with marks", "a\n%b\nc", {false, true}, false, false},
      {"a comment within a line, with marks", "a %b\nc", {false, true}, false, true},
      {"a comment at the start of a line, with marks", "%b\nc", {false, true}, true, false},
      {"a comment that begins %%BeginData", "%%BeginData: 1\n", {}, false, false},
  };
  for (const row& r : rows) {
    window_text t;
    std::fill(t.bytes, t.bytes + width, ' ');
    r.text.copy(t.bytes, r.text.size());
    text_scanner scanner;
    text_block tb;
    EXPECT_EQ(scanner.next(t.bytes, bits_of(t), 0, r.x, r.line_start, tb), r.taken) << r.name;
  }
}

// The dropped comments of a window of program text, as the text scanner
// finds them.
text_block comments_of(const window_text& t) {
  text_scanner scanner;
  text_block tb;
  EXPECT_TRUE(scanner.next(t.bytes, bits_of(t), 0, window_context{}, false, tb));
  return tb;
}

TEST(FastWindow, TheLoneLfScannerFindsTheLfsNoStoredCrPrecedes) {
  std::mt19937_64 rng(3);
  for (int run = 0; run < 5000; ++run) {
    window_text t = random_window(rng, "a%\r\n\n");
    t.bytes[width - 1] = '\n';  // no comment runs on: none may be %%BeginData
    const text_block tb = comments_of(t);
    lone_lf_scanner scanner{run % 2 ? '\r' : 'a'};
    int last = scanner.last_stored;
    std::uint64_t want = 0;
    for (std::size_t k = 0; k < width; ++k) {
      if (tb.dropped >> k & 1) continue;
      if (t.bytes[k] == '\n' && last != '\r') want |= std::uint64_t{1} << k;
      last = static_cast<unsigned char>(t.bytes[k]);
    }
    const std::string what(t.bytes, width);
    ASSERT_EQ(scanner.next(t.bytes, bits_of(t), tb), want) << what;
    ASSERT_EQ(scanner.last_stored, last) << what;
  }
}

TEST(FastWindow, TheStoreWritesTheKeptBytesWithTheirClassesAndAddedCrs) {
  std::mt19937_64 rng(9);
  for (int run = 0; run < 5000; ++run) {
    const window_text t = random_window(rng, "ab\t\n");
    window_bits b = bits_of(t);
    text_block tb;
    const std::uint64_t a = rng(), c = rng();
    tb.dropped = a & c & rng();
    tb.in_string = rng() & ~tb.dropped;
    const std::uint64_t lone_lf = b.lf & ~tb.dropped & rng();
    const std::uint64_t glued = tb.in_string & rng() & rng();
    std::string want_text;
    std::vector<unsigned char> want_classes;
    for (std::size_t k = 0; k < width; ++k) {
      if (tb.dropped >> k & 1) continue;
      const bool in_string = tb.in_string >> k & 1;
      const unsigned char cls = in_string ? psc_string : psc_code;
      if (lone_lf >> k & 1) {
        want_text += '\r';
        want_classes.push_back(cls | psc_added);
      }
      const char ch = t.bytes[k];
      want_text += ch == '\t' && !in_string ? ' ' : ch;
      want_classes.push_back(static_cast<unsigned char>(cls | ((glued >> k & 1) ? psc_glued : 0)));
    }
    char d[4 * width];
    unsigned char dc[4 * width];
    const std::size_t n = store_window<byte_vectors::bytes16>(t.bytes, d, dc, b, tb, lone_lf, glued);
    ASSERT_EQ(std::string(d, n), want_text) << run;
    ASSERT_EQ(std::vector<unsigned char>(dc, dc + n), want_classes) << run;
  }
}

}  // namespace
#endif
