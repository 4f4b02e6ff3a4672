// The threads of --encode flate: the cores the run may use, or --jobs when
// given, never more than those cores.
#include "encode/flate_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

// Runs the calling thread on its first k cores while it lives.
struct pinned {
  cpu_set_t before;
  bool ok = false;
  explicit pinned(int k) {
    CPU_ZERO(&before);
    if (sched_getaffinity(0, sizeof before, &before) != 0) return;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < k; ++c)
      if (CPU_ISSET(c, &before)) {
        CPU_SET(c, &some);
        ++taken;
      }
    ok = CPU_COUNT(&some) == k && sched_setaffinity(0, sizeof some, &some) == 0;
  }
  ~pinned() { sched_setaffinity(0, sizeof before, &before); }
};

}  // namespace

TEST(FlateThreads, TheCoresOrJobsAndNeverMoreThanTheCores) {
  pinned two(2);
  if (!two.ok) GTEST_SKIP() << "fewer than two cores to run on";
  EXPECT_EQ(usable_cores(), 2u);
  struct row {
    int jobs_given, jobs;
    unsigned threads;
  } const rows[] = {{0, 1, 2}, {0, 7, 2}, {1, 1, 1}, {1, 2, 2}, {1, 16, 2}};
  for (const row& r : rows) {
    run_options o;
    o.jobs_given = r.jobs_given;
    o.jobs = r.jobs;
    EXPECT_EQ(flate_threads(o), r.threads) << r.jobs_given << " " << r.jobs;
  }
}
