// The rules table against the scanner it states: in each mode, from that
// mode's rest state, every one of the 256 bytes is stepped through
// ps_step; a byte the table calls quiet must leave the state alone and
// take the mode's class, one it says acts must change one or the other, and
// the binary bit must be what found_binary shows.
#include "scan/ps_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scan/ps_scanner.h"

namespace {

// Whether two states are the same but for found_binary.
bool same_state(const ps_scan& a, const ps_scan& b) {
  return a.keep_comments == b.keep_comments && a.mode == b.mode &&
         a.line_start == b.line_start && a.tilde == b.tilde && a.escape == b.escape &&
         a.comment_class == b.comment_class && a.comment_start == b.comment_start &&
         a.comment_match == b.comment_match && a.name_exec == b.name_exec &&
         a.judge == b.judge && a.after_dict_end == b.after_dict_end &&
         a.name_len == b.name_len && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
         a.depth == b.depth && a.watch_lines == b.watch_lines &&
         a.data_run == b.data_run && a.length_seen == b.length_seen &&
         a.found_stream == b.found_stream && a.header == b.header &&
         a.watch_unused == b.watch_unused && a.watch_dsc == b.watch_dsc &&
         a.data_parts == b.data_parts &&
         a.found_far_data == b.found_far_data &&
         a.header_match == b.header_match && a.data_block == b.data_block &&
         a.exec_len == b.exec_len && a.mark_len == b.mark_len &&
         a.mark_count == b.mark_count && a.keep_line == b.keep_line &&
         std::memcmp(a.exec_words, b.exec_words, sizeof a.exec_words) == 0;
}

struct mode_case {
  std::uint8_t mode;
  const char* name;
  const char* before;  // bytes that bring a new file's scanner to the mode
  int keep_comments;
  int cls;  // the class of the mode's quiet bytes
};

// The rest state of each mode: past its first bytes, no line to judge.
const mode_case cases[] = {
    {psm_code, "code", "x", 0, psc_code},
    {psm_lt, "lt", "x<", 0, -9},
    {psm_gt, "gt", "x>", 0, -9},
    {psm_string, "string", "x(a", 0, psc_string},
    {psm_hex, "hex", "x<a", 0, psc_hex},
    {psm_a85, "a85", "x<~a", 0, psc_a85},
    {psm_drop, "drop", "x %ab", 0, ps_dropped},
    {psm_keep, "keep", "%ab", 1, psc_comment},
    {psm_name, "name", "x /ab", 0, -9},
};

ps_scan state_for(const mode_case& m) {
  ps_scan s;
  s.keep_comments = m.keep_comments;
  ps_start_file(s);
  const std::string before = m.before;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The first line is judged for a header, as the fills judge it.
    if (s.judge)
      ps_judge_line(s, reinterpret_cast<const unsigned char*>(before.data() + i),
                    before.size() - i);
    ps_step(s, static_cast<unsigned char>(before[i]));
  }
  return s;
}

TEST(PsRules, EachByteInEachModeDoesWhatTheTableSays) {
  for (const mode_case& m : cases) {
    const ps_scan start = state_for(m);
    ASSERT_EQ(start.mode, m.mode) << m.name;
    ASSERT_EQ(start.judge, 0) << m.name;
    for (unsigned c = 0; c < 256; ++c) {
      ps_scan s = start;
      const int k = ps_step(s, static_cast<unsigned char>(c));
      const std::uint8_t rule = ps_rule(m.mode, static_cast<unsigned char>(c));
      const std::string what = std::string(m.name) + ", byte " + std::to_string(c);
      EXPECT_EQ((rule & psr_binary) != 0, s.found_binary != 0) << what;
      const bool quiet = same_state(s, start) && k == m.cls;
      EXPECT_EQ((rule & psr_acts) == 0, quiet) << what;
      EXPECT_EQ((rule & psr_noted) != 0, m.mode == psm_string && c == '\t') << what;
    }
  }
}

// The data mode is reached by a line judged as data, after the filter's
// name.
// The data mode's rest state: a line judged as data after the filter's
// name, past its first byte.
ps_scan data_state() {
  ps_scan start;
  const std::string before = "/ASCII85Decode\n";
  for (char ch : before) ps_step(start, static_cast<unsigned char>(ch));
  const std::string line = "ab";
  ps_judge_line(start, reinterpret_cast<const unsigned char*>(line.data()), line.size());
  ps_step(start, 'a');
  return start;
}

TEST(PsRules, EachByteOfAnAscii85DataLineDoesWhatTheTableSays) {
  const ps_scan start = data_state();
  ASSERT_EQ(start.mode, psm_data);
  for (unsigned c = 0; c < 256; ++c) {
    ps_scan s = start;
    const int k = ps_step(s, static_cast<unsigned char>(c));
    const std::uint8_t rule = ps_rule(psm_data, static_cast<unsigned char>(c));
    EXPECT_EQ((rule & psr_binary) != 0, s.found_binary != 0) << c;
    EXPECT_EQ((rule & psr_acts) == 0, same_state(s, start) && k == psc_a85) << c;
  }
}

TEST(PsRules, NamesEndAtWhiteSpaceAndDelimiters) {
  // As the scanner reads a literal name: the bytes that end it.
  for (unsigned c = 0; c < 256; ++c) {
    ps_scan s;
    for (char ch : std::string("/Length")) ps_step(s, static_cast<unsigned char>(ch));
    ps_step(s, static_cast<unsigned char>(c));
    const bool ended = s.length_seen != 0;
    EXPECT_EQ(ps_ends_name(static_cast<unsigned char>(c)), ended) << c;
  }
}

}  // namespace

namespace {

// What each action of each mode does from the mode's rest state: the mode
// it leaves and the class it answers, or, for an action that takes the byte
// again in another mode, that mode (the byte must then do there what it
// does from that mode's rest state).
struct action_case {
  std::uint8_t mode;
  ps_action action;
  std::uint8_t after;
  int cls;
  std::uint8_t again = ps_mode_count;  // ps_mode_count: not taken again
};

constexpr int glued_code = psc_code | psc_glued;
const action_case action_cases[] = {
    {psm_code, psa_quiet, psm_code, psc_code},
    {psm_code, psa_line_end, psm_code, psc_code},
    {psm_code, psa_cr, psm_code, psc_code},
    {psm_code, psa_comment, psm_drop, ps_dropped},
    {psm_code, psa_string, psm_string, psc_code},
    {psm_code, psa_lt, psm_lt, psc_code},
    {psm_code, psa_gt, psm_gt, psc_code},
    {psm_code, psa_name, psm_name, psc_code},
    {psm_lt, psa_dict_open, psm_code, glued_code},
    {psm_lt, psa_a85_open, psm_a85, psc_a85 | psc_glued},
    {psm_lt, psa_hex_open, 0, 0, psm_hex},
    {psm_gt, psa_dict_close, psm_code, glued_code},
    {psm_gt, psa_not_dict, 0, 0, psm_code},
    {psm_string, psa_quiet, psm_string, psc_string},
    {psm_string, psa_newline, psm_string, psc_string},
    {psm_string, psa_nest, psm_string, psc_string},
    {psm_string, psa_unnest, psm_code, psc_string},
    {psm_string, psa_escape, psm_string, psc_string},
    {psm_hex, psa_quiet, psm_hex, psc_hex},
    {psm_hex, psa_newline, psm_hex, psc_hex},
    {psm_hex, psa_hex_end, psm_code, psc_hex},
    {psm_a85, psa_quiet, psm_a85, psc_a85},
    {psm_a85, psa_newline, psm_a85, psc_a85},
    {psm_a85, psa_tilde, psm_a85, psc_a85},
    {psm_data, psa_quiet, psm_data, psc_a85},
    {psm_data, psa_tilde, psm_data, psc_a85},
    {psm_data, psa_data_end, psm_code, psc_a85},
    {psm_drop, psa_quiet, psm_drop, ps_dropped},
    {psm_drop, psa_comment_end, 0, 0, psm_code},
    {psm_keep, psa_quiet, psm_keep, psc_comment},
    {psm_keep, psa_keep_cr, psm_code, psc_comment},
    {psm_keep, psa_comment_end, 0, 0, psm_code},
    {psm_name, psa_name_byte, psm_name, psc_code},
    {psm_name, psa_name_end, 0, 0, psm_code},
    // After the first byte of a name a '/' ends it and begins another.
    {psm_name, psa_name_slash, psm_name, psc_code},
};

ps_scan rest_state(std::uint8_t mode) {
  if (mode == psm_data) return data_state();
  for (const mode_case& m : cases)
    if (m.mode == mode) return state_for(m);
  ADD_FAILURE() << "no rest state for mode " << int{mode};
  return ps_scan{};
}

const action_case* case_of(std::uint8_t mode, ps_action a) {
  for (const action_case& k : action_cases)
    if (k.mode == mode && k.action == a) return &k;
  return nullptr;
}

TEST(PsRules, EachActionTakesTheByteWhereTheTableSays) {
  for (std::uint8_t mode = 0; mode < ps_mode_count; ++mode) {
    const ps_scan start = rest_state(mode);
    ASSERT_EQ(start.mode, mode);
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned char b = static_cast<unsigned char>(c);
      const std::string what = "mode " + std::to_string(mode) + ", byte " + std::to_string(c);
      const action_case* k = case_of(mode, ps_action_of(mode, b));
      ASSERT_NE(k, nullptr) << what << ": an action without a case here";
      ps_scan s = start;
      const int got = ps_step(s, b);
      if (k->again == ps_mode_count) {
        EXPECT_EQ(s.mode, k->after) << what;
        EXPECT_EQ(got, k->cls) << what;
        continue;
      }
      ps_scan there = rest_state(k->again);
      const int want = ps_step(there, b);
      EXPECT_EQ(s.mode, there.mode) << what;
      EXPECT_EQ(got, want) << what;
    }
  }
}

// The vector code compares a lane with the one byte of an action.
TEST(PsRules, TheByteOfAnActionIsFoundOnlyWhenItIsTheOne) {
  EXPECT_EQ(ps_byte_of(psm_code, psa_comment), unsigned{'%'});
  EXPECT_EQ(ps_byte_of(psm_string, psa_escape), unsigned{'\\'});
  EXPECT_EQ(ps_byte_of(psm_drop, psa_comment_end), 256u);  // CR, LF and FF
  EXPECT_EQ(ps_byte_of(psm_code, psa_nest), 256u);          // none
}

}  // namespace
