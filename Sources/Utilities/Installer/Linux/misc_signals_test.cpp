#include "misc_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "misc_log.h"

namespace {
// Sets TZ for one scope.
struct TimeZone {
  explicit TimeZone(const char *zone) {
    const char *old = std::getenv("TZ");
    had = old != nullptr;
    if (had) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had)
      setenv("TZ", saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool had = false;
  std::string saved;
};
}  // namespace

// The handler's stamp must read exactly like the log's own, which the C
// library formats: compare both across zones, both signs of the offset,
// leap days, year ends and times before 1970.
TEST(SignalLogStamp, MatchesTheLogStampInEveryZone) {
  const char *zones[] = {"UTC0", "Europe/Berlin", "America/St_Johns", "Asia/Kolkata",
                         "Pacific/Kiritimati", "America/Los_Angeles"};
  const std::time_t times[] = {0,          951782400 /* 2000-02-29 */, 1330956429,
                               1704067199 /* 2023-12-31T23:59:59Z */, -86401,
                               4102444800 /* 2100-01-01 */, 1798761600};
  for (const char *zone : zones) {
    TimeZone tz(zone);
    for (const std::time_t t : times) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(t));
      struct tm local {};
      ASSERT_NE(nullptr, localtime_r(&t, &local));
      char expected[64], actual[64];
      ASSERT_NE(0u, format_log_stamp(t, expected, sizeof expected));
      EXPECT_EQ(std::strlen(expected),
                format_stamp_at_offset(t, local.tm_gmtoff, actual, sizeof actual));
      EXPECT_STREQ(expected, actual);
    }
  }
}

TEST(SignalLogStamp, TooSmallBufferHoldsAnEmptyText) {
  char buffer[24];
  buffer[0] = 'x';
  EXPECT_EQ(0u, format_stamp_at_offset(0, 0, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(0u, format_stamp_at_offset(0, 0, buffer, 0));
}
