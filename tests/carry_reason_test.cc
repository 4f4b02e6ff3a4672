/*
 * Fixes which finding wins when a scanned input has more than one reason to be carried whole, and
 * the words shown for the winner. The first test is a truth table: each row fills a new ps_scan,
 * and reason_to_carry must turn it and the text outcome into the reason in the row. The second
 * ties each carry_reason value to its exact wording.
 */
#include "scan/carry_reason.h"

#include <gtest/gtest.h>

#include <string>

TEST(CarryReason, EachFindingAndOutcomeGivesItsReason) {
  struct row {
    bool binary, stream, far;
    text_outcome outcome;
    carry_reason want;
    // Defaulted so that the rows that are not about read data can leave it out; the others give it
    // last, after want.
    bool read = false;  // data read from currentfile
  };
  const row rows[] = {
      {false, false, false, text_outcome::converted, carry_reason::none},
      {true, false, false, text_outcome::converted, carry_reason::binary_bytes},
      {false, true, false, text_outcome::converted, carry_reason::counted_stream},
      // Binary bytes come first.
      {true, true, false, text_outcome::converted, carry_reason::binary_bytes},
      // A break is a reason only with binary bytes: text that cannot be
      // cut stays an error, a byte-counted stream beside it or not.
      {true, false, false, text_outcome::break_error, carry_reason::binary_break},
      {true, true, false, text_outcome::break_error, carry_reason::binary_break},
      {false, false, false, text_outcome::break_error, carry_reason::none},
      {false, true, false, text_outcome::break_error, carry_reason::none},
      // ASCII85 data far from its filter comes after the byte findings.
      {false, false, true, text_outcome::converted, carry_reason::far_data},
      {false, true, true, text_outcome::converted, carry_reason::counted_stream},
      {false, false, true, text_outcome::break_error, carry_reason::none},
      // Data read from currentfile comes last.
      {false, false, false, text_outcome::converted, carry_reason::read_data, true},
      {false, false, true, text_outcome::converted, carry_reason::far_data, true},
      {true, false, false, text_outcome::converted, carry_reason::binary_bytes, true},
      {false, false, false, text_outcome::break_error, carry_reason::none, true},
  };
  for (const row& r : rows) {
    // A new scan for each row, so that no finding is left over from the row before.
    ps_scan s;
    s.found_binary = r.binary;
    s.found_stream = r.stream;
    s.found_far_data = r.far;
    s.found_read_data = r.read;
    // A failing row prints four digits in the order binary, stream, far, read and then the
    // outcome's number, so 1100 at the front means binary bytes beside a byte-counted stream.
    EXPECT_EQ(reason_to_carry(s, r.outcome), r.want)
        << r.binary << r.stream << r.far << r.read << static_cast<int>(r.outcome);
  }
}

TEST(CarryReason, EveryReasonButNoneHasItsText) {
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::none)), "");
  // The notes and the warning expected in carry_whole_test.cc hold these same words, so a change
  // of wording has to be made in both places.
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::binary_bytes)), "binary bytes");
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::counted_stream)),
            "a stream read by byte count");
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::binary_break)),
            "binary data that cannot be cut into records");
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::far_data)),
            "ASCII85 data far from its filter");
  EXPECT_EQ(std::string(carry_reason_text(carry_reason::read_data)),
            "data read from currentfile by readstring or readline");
}
