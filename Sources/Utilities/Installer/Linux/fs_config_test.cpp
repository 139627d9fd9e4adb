/*
 * Tests fix the exact snippet for a plain name and value. They also check that each tool gets its
 * own escaping when the path, name and value hold blanks, quotes, "&", "/" and backslashes, and
 * that line breaks are refused.
 */
#include "fs_config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SetParamCommand, OrdinaryNameAndValueGiveTheFixedSnippet) {
  EXPECT_EQ(
      "(if ! grep -q '^PORT' /etc/x.conf 2>/dev/null; then\n"
      "\techo 'PORT=8080' >> /etc/x.conf\n"
      "else\n"
      "\tcp -ap /etc/x.conf /etc/x.conf.tmp\n"
      "\tsed -e 's/^PORT[ =].*/PORT=8080/' < /etc/x.conf > /etc/x.conf.tmp"
      " && mv -f /etc/x.conf.tmp /etc/x.conf\n"
      "fi) > /dev/null",
      set_param_command("/etc/x.conf", "PORT", "8080").value());
}

TEST(SetParamCommand, PathsQuotesAndBackslashesAreEscapedForEachTool) {
  // The backslash in the value switches echo to printf. The quote appears as '\'' inside the
  // single-quoted words. In sed's replacement "/" becomes "\/", "&" becomes "\&" and "\" is
  // doubled.
  const std::string got = set_param_command("/my conf", "A.B", "/x & 'y' \\n").value();
  EXPECT_NE(std::string::npos, got.find("grep -q '^A\\.B' '/my conf' 2>/dev/null"));
  EXPECT_NE(std::string::npos,
            got.find("\tprintf '%s\\n' 'A.B=/x & '\\''y'\\'' \\n' >> '/my conf'"));
  EXPECT_NE(std::string::npos,
            got.find("sed -e 's/^A\\.B[ =].*/A.B=\\/x \\& '\\''y'\\'' \\\\n/' < '/my conf' > "
                     "'/my conf.tmp' && mv -f '/my conf.tmp' '/my conf'"));
}

TEST(SetParamCommand, LineBreakInNameOrValueIsRefused) {
  EXPECT_FALSE(set_param_command("/c", "A\nB", "1"));
  EXPECT_FALSE(set_param_command("/c", "A", "1\nB=2"));
}

// "/" is escaped only when it is the delimiter or in a replacement, and "&" only in a replacement;
// "\" is doubled in all three forms.
TEST(RegexEscapes, MatchTheTextLiterally) {
  const struct {
    const char *text, *bre, *bre_slash, *replacement;
  } cases[] = {
      {"PORT_1", "PORT_1", "PORT_1", "PORT_1"},
      {"a.b*c", "a\\.b\\*c", "a\\.b\\*c", "a.b*c"},
      {"[x]^$", "\\[x]\\^\\$", "\\[x]\\^\\$", "[x]^$"},
      {"/usr/lib", "/usr/lib", "\\/usr\\/lib", "\\/usr\\/lib"},
      {"a&b\\c", "a&b\\\\c", "a&b\\\\c", "a\\&b\\\\c"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.bre, bre_literal(c.text)) << c.text;
    EXPECT_EQ(c.bre_slash, bre_literal(c.text, '/')) << c.text;
    EXPECT_EQ(c.replacement, sed_replacement(c.text)) << c.text;
  }
}

}  // namespace
