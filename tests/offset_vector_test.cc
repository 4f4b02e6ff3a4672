/*
 * Checks vectors whose elements are indexed from a chosen lower bound up to an inclusive upper
 * one. The tests allocate through the typed constructors, compare element addresses with the
 * underlying block, and release with the same lower bound that was given at allocation. Failure is
 * seen in two ways at once: the returned vector tests false, and the captured console holds the
 * message for that element type.
 */
#include "support/offset_vector.h"

#include <gtest/gtest.h>

#include "support/bell_message.h"
#include "support/console_capture.h"

TEST(OffsetVector, CharVectorCoversItsWholeRange) {
  console_capture console;
  // Both bounds belong to the vector, so a high of 0 still gives one element.
  for (long high : {260L, 80L, 0L}) {
    offset_vector<char> v = char_vector(0, high);
    ASSERT_TRUE(v);
    EXPECT_EQ(v.data(), &v[0]);
    for (long i = 0; i <= high; ++i) v[i] = static_cast<char>(i);
    EXPECT_EQ(&v[high] - &v[0], high);
    // The cast keeps the low eight bits: index 260 holds 4.
    EXPECT_EQ(v[high], static_cast<char>(high));
    free_char_vector(v, 0);
  }
  EXPECT_EQ(console.text(), "");
}

TEST(OffsetVector, OtherLowerBoundsAddressFromTheBlockStart) {
  offset_vector<std::int16_t> v = integer_vector(1, 10);
  ASSERT_TRUE(v);
  // Element [1] is the block's first two bytes, [10] its last two.
  EXPECT_EQ(reinterpret_cast<char*>(&v[1]), reinterpret_cast<char*>(v.block));
  // From [1] to [10] is nine steps of two bytes, hence 18.
  EXPECT_EQ(reinterpret_cast<char*>(&v[10]) - reinterpret_cast<char*>(&v[1]),
            18);
  free_integer_vector(v, 1);

  offset_vector<double> d = double_vector(-3, 3);
  ASSERT_TRUE(d);
  EXPECT_EQ(&d[-3], d.block);
  EXPECT_EQ(reinterpret_cast<char*>(&d[3]) - reinterpret_cast<char*>(&d[-3]),
            48);
  free_double_vector(d, -3);
}

TEST(OffsetVector, FailuresAreReportedWithTheirOwnMessage) {
  struct row {
    const char* message;
    bool (*fails)();
  };
  // An upper bound one below the lower asks for zero elements, which counts as a failure. The 5, 4
  // row shows that the difference matters, not the sign of the bound.
  const row rows[] = {
      {"\nchar vector allocation failure!\n",
       [] { return !char_vector(0, -1); }},
      {"\nfloat vector allocation failure!\n",
       [] { return !float_vector(5, 4); }},
      {"\ndouble vector allocation failure!\n",
       [] { return !double_vector(0, -1); }},
      {"\nunsigned char vector allocation failure!\n",
       [] { return !unsigned_char_vector(0, -1); }},
      {"\ninteger vector allocation failure!\n",
       [] { return !integer_vector(0, -1); }},
      {"\nshort integer vector allocation failure!\n",
       [] { return !short_integer_vector(0, -1); }},
      {"\nunsigned short integer vector allocation failure!\n",
       [] { return !unsigned_short_integer_vector(0, -1); }},
      {"\nlong vector allocation failure!\n",
       [] { return !long_vector(0, -1); }},
      {"\nunsigned vector allocation failure!\n",
       [] { return !unsigned_vector(0, -1); }},
      {"\nunsigned long vector allocation failure!\n",
       [] { return !unsigned_long_vector(0, -1); }},
      {"\nflag vector allocation failure!\n",
       [] { return !flag_vector(0, -1); }},
      {"\npointer vector allocation failure!\n",
       [] { return !pointer_vector(0, -1); }},
  };
  for (const row& r : rows) {
    console_capture console;
    EXPECT_TRUE(r.fails()) << r.message;
    EXPECT_EQ(console.text(), std::string("\a") + r.message);
  }
}

TEST(OffsetVector, HeapExhaustionIsReportedOncePerCallAndTheProgramGoesOn) {
  console_capture console;
  // More than any heap can give.
  EXPECT_FALSE(char_vector(0, LONG_MAX - 1));
  // With a 64-bit long this is 2^61 doubles, or 2^64 bytes, which no longer fits in size_t. A size
  // wrapped to 0 must not pass as a small request.
  EXPECT_FALSE(double_vector(0, LONG_MAX / 4));
  EXPECT_EQ(console.text(),
            "\a\nchar vector allocation failure!\n"
            "\a\ndouble vector allocation failure!\n");
  offset_vector<char> later = char_vector(0, 10);
  EXPECT_TRUE(later);
  free_char_vector(later, 0);
}

TEST(BellMessage, WritesTheBellOnlyWhenAskedAndTheTextAsItIs) {
  console_capture console;
  report_vector_failure(0, "100% ");
  // Used as a format, this text would fetch arguments that were never passed.
  report_vector_failure(1, "%s%d\n");
  EXPECT_EQ(console.text(), "100% \a%s%d\n");
}
