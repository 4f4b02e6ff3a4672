// The run's new handler: an allocation that finds no memory ends the
// process with the message on the console and status 1.
#include "run/memory_shortage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/console_out.h"
#include "support/console_capture.h"

TEST(MemoryShortageDeathTest, AnAllocationWithoutMemoryEndsTheRunWithTheMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's operator new does not call the new handler";
#endif
  const std::string console_path = temp_path("console");
  EXPECT_EXIT(
      {
        set_console_out(std::fopen(console_path.c_str(), "wb"));
        end_run_when_memory_is_short();
        // More than any heap has.
        volatile std::size_t too_much = PTRDIFF_MAX;
        void* p = ::operator new(too_much);
        std::printf("%p\n", p);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(console_path), "\a\nNot enough memory!\n");
  std::remove(console_path.c_str());
}
