// Fuzz target: the package list that the package-manager script prints, as
// the installer tests it and turns it into the text shown to the user.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "cvninstall_driver.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // The list arrives as a C string: up to the first NUL.
  const std::string input(reinterpret_cast<const char *>(data),
                          strnlen(reinterpret_cast<const char *>(data), size));

  bool has_alnum = false;
  for (unsigned char c : input) has_alnum = has_alnum || std::isalnum(c);
  FUZZ_CHECK(check_list_empty(input.c_str()) == (has_alnum ? 0 : 1));
  FUZZ_CHECK(check_list_for_mandatory_packages(input.c_str()) ==
             (!input.empty() && input[0] == 'm' ? 1 : 0));

  // A heap block of exactly the text and its NUL, rewritten in place.
  const std::size_t length = input.size();
  auto shown = std::make_unique<char[]>(length + 1);
  std::memcpy(shown.get(), input.c_str(), length + 1);
  FUZZ_CHECK(prepare_output_message(shown.get()) == 0);
  FUZZ_CHECK(shown[length] == '\0');

  // Line by line: the first "m " or "o " of a line becomes "- ", nothing
  // else changes.
  bool marked = false;  // this line's mark was changed already
  for (std::size_t i = 0; i < length; ++i) {
    const char before = input[i], after = shown[i];
    if (before == '\n') marked = false;
    const bool mark = !marked && (before == 'm' || before == 'o') && i + 1 < length &&
                      input[i + 1] == ' ';
    if (mark) marked = true;
    FUZZ_CHECK(after == (mark ? '-' : before));
  }
  return 0;
}
