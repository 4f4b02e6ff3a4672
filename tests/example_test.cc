// The bundled example converts to the output checked in beside it.
#include <gtest/gtest.h>

#include "support/console_capture.h"
#include "support/run_binary.h"

TEST(Example, ChartConvertsToItsCheckedInOutput) {
  temp_dir dir;
  const std::string examples = std::string(RUVEK_SOURCE_DIR) + "/examples";
  write_file(dir / "chart.ps", read_file(examples + "/chart.ps"));
  run_result r = run_ruvek(dir.path, {"chart.ps"});
  EXPECT_EQ(r.status, 0);
  const std::string expected = read_file(examples + "/chart.out");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(read_file(dir / "chart.out"), expected);
}
