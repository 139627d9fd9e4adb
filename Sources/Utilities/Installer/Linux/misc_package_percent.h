// misc_package_percent.h - the arithmetic of the package progress window:
// the two bars' percentages, their labels, and the values fitted to their column.
#ifndef CVN_MISC_PACKAGE_PERCENT_H
#define CVN_MISC_PACKAGE_PERCENT_H

#include <cstdint>
#include <string>

/// Percentage of the package in work: amount × 100 ÷ max(amount, total),
/// so an amount at or beyond the total shows 100.  0 of 0 is a package with
/// nothing to do, hence done: 100.  Amounts beyond 2^64 / 100 are divided
/// before they are multiplied: the result may then be one too high, never
/// above 100.
unsigned long package_percent(std::uint64_t amount, std::uint64_t total);

/// Overall percentage: (done × 100 + current × package) ÷ divisor, where
/// `done` is the length of the packages before the one in work and
/// `current` the length of that one; capped at 100.  A sum beyond 64 bits
/// counts as the largest value (so 100), never wraps; a divisor of 0 counts
/// as 1.
unsigned long overall_percent(std::uint64_t done, std::uint64_t current,
                              unsigned long package, std::uint64_t divisor);

/// The label of a bar: the percentage right-aligned in three columns and a
/// percent sign ("%3lu%%"); `percent` is at most 100.
std::string percent_label(unsigned long percent);

/// `text` cut to at most `columns` display columns at a character boundary
/// (as the locale's multibyte functions read it; an unreadable byte counts
/// as one column) and filled up with blanks to `columns`.  A label set to
/// it covers whatever a longer text left in its place.
std::string fit_to_columns(const char *text, int columns);

/// The display columns of `text`, measured as fit_to_columns measures them
/// (NULL is 0).
int display_columns(const char *text);

#endif  // CVN_MISC_PACKAGE_PERCENT_H
