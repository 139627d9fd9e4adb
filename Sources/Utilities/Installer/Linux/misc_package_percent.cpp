// The arithmetic of the package progress window, apart from the screen so
// that it can be tested alone.
#include "misc_package_percent.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

unsigned long package_percent(std::uint64_t amount, std::uint64_t total) {
  const std::uint64_t whole = amount > total ? amount : total;
  if (whole == 0) return 100;
  // amount ≤ whole, so the quotient is at most 100.  Amounts beyond
  // 2^64 / 100 would wrap when multiplied; they are divided first.
  if (amount <= std::numeric_limits<std::uint64_t>::max() / 100)
    return static_cast<unsigned long>(amount * 100 / whole);
  const std::uint64_t percent = amount / (whole / 100);
  return percent > 100 ? 100 : static_cast<unsigned long>(percent);
}

unsigned long overall_percent(std::uint64_t done, std::uint64_t current, unsigned long package,
                              std::uint64_t divisor) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (divisor == 0) divisor = 1;
  // Saturating: done × 100 + current × package.
  std::uint64_t sum = done > kMax / 100 ? kMax : done * 100;
  const std::uint64_t part =
      (package != 0 && current > kMax / package) ? kMax : current * package;
  sum = part > kMax - sum ? kMax : sum + part;
  const std::uint64_t percent = sum / divisor;
  return percent > 100 ? 100 : static_cast<unsigned long>(percent);
}

std::string percent_label(unsigned long percent) {
  char label[5];  // three digits, the percent sign and the NUL
  std::snprintf(label, sizeof label, "%3lu%%", percent > 100 ? 100UL : percent);
  return label;
}

namespace {
// Walks `text` character by character while the characters fit `columns`;
// appends what fits to `cut` when given; returns the columns used.
int walk_columns(const char *text, int columns, std::string *cut) {
  if (text == nullptr) text = "";
  std::mbstate_t state{};
  const char *at = text;
  std::size_t left = std::strlen(text);
  int used = 0;
  while (left > 0) {
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, at, left, &state);
    int width = 1;
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      n = 1;
      state = std::mbstate_t{};
    } else {
      width = ::wcwidth(wc);
      if (width < 0) width = 1;
    }
    if (used + width > columns) break;
    if (cut != nullptr) cut->append(at, n);
    used += width;
    at += n;
    left -= n;
  }
  return used;
}
}  // namespace

std::string fit_to_columns(const char *text, int columns) {
  std::string cut;
  const int used = walk_columns(text, columns, &cut);
  if (used < columns) cut.append(static_cast<std::size_t>(columns - used), ' ');
  return cut;
}

int display_columns(const char *text) {
  return walk_columns(text, std::numeric_limits<int>::max(), nullptr);
}
