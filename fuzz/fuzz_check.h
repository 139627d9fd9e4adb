// fuzz_check.h - the property checks of the fuzz targets.  A failed check
// prints what failed and aborts, which libFuzzer takes as a crash (and
// saves the input) and the replay program as a failed test.
#ifndef CVN_FUZZ_CHECK_H
#define CVN_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_check_failed(const char *what, const char *file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzz_check_failed(#condition, __FILE__, __LINE__))

// The entry point of every target, called with one input at a time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

#endif  // CVN_FUZZ_CHECK_H
