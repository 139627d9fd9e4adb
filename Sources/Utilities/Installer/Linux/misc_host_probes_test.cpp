/*
 * Checks that is_x86_64_machine accepts only the exact name "x86_64", rejecting near names, the
 * empty string and a null pointer.
 */
#include "misc_host_probes.h"

#include <gtest/gtest.h>

namespace {

TEST(HostProbes, OnlyTheExactMachineNameCountsAsX86_64) {
  const struct {
    const char *machine;
    bool want;
  } cases[] = {{"x86_64", true}, {"i686", false}, {"x86_64_v2", false},
               {"x86", false},   {"", false},     {nullptr, false}};
  for (const auto &c : cases)
    EXPECT_EQ(c.want, is_x86_64_machine(c.machine)) << (c.machine ? c.machine : "(null)");
}

}  // namespace
