/*
 * Tests quoting by its effect: quoted words go through a real shell to printf, which must see each
 * as one unchanged argument.
 */
#include "shell_quote.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ShellWord, PlainWordsStayAsTheyAre) {
  for (const char *word : {"/var/log/corvane-mc-install.log", "rel.log", "a_b-c+d,e:f=g@h%i"})
    EXPECT_EQ(word, shell_word(word));
}

// What the shell makes of `quoted`: run printf through it and read back.
std::string through_shell(const std::string &quoted) {
  // printf prints every argument followed by "|", so one argument gives its text and one bar,
  // while a split word would give two bars.
  const std::string cmd = "printf '%s|' " + quoted;
  FILE *pipe = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST(ShellWord, OtherWordsReachTheProgramAsOneArgumentUnchanged) {
  // The cases cover blanks, a quote, command substitution, separators, backticks, a newline and a
  // glob; the empty word must give just "|".
  for (const std::string word : {"with blank", "it's", "$(touch /nonexistent/x)", "a;b&c|d",
                                 "back`tick`", "", "new\nline", "*"}) {
    EXPECT_EQ(word + "|", through_shell(shell_word(word))) << word;
  }
}

TEST(ShellPath, LeadingDashGetsDotSlashSoNoToolTakesItForAnOption) {
  const struct {
    const char *path, *word;
  } cases[] = {
      {"/tmp/a-b", "/tmp/a-b"},     {"rel/dir", "rel/dir"}, {"-rf", "./-rf"}, {"-", "./-"},
      {"--help x", "'./--help x'"}, {"a b", "'a b'"},       {"", "''"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.word, shell_path(c.path)) << c.path;
}

}  // namespace
