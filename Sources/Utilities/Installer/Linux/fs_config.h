// fs_config.h - the shell snippet that sets one line of a shell-style
// configuration file, and the escapes it needs.
#ifndef CVN_FS_CONFIG_H
#define CVN_FS_CONFIG_H

#include <optional>
#include <string>

/// `text` as a basic regular expression that matches it literally
/// ("\", ".", "*", "[", "^", "$" get a backslash); with `delimiter` set,
/// that character gets one too (the "/" of a sed s command).
std::string bre_literal(const std::string &text, char delimiter = '\0');
/// `text` as the replacement of a sed "s/.../.../" command: "\", "&" and
/// "/" get a backslash.
std::string sed_replacement(const std::string &text);

/// The snippet that sets VAR=VAL in CONF, to be run by the shell: appends
/// the line when no line begins with the name, else replaces each line that
/// begins with the name and a blank or "=" (through CONF.tmp, which keeps
/// the file's attributes).  For an ordinary name and value the text is
///   (if ! grep -q '^VAR' CONF 2>/dev/null; then
///   	echo 'VAR=VAL' >> CONF
///   else
///   	cp -ap CONF CONF.tmp
///   	sed -e 's/^VAR[ =].*/VAR=VAL/' < CONF > CONF.tmp && mv -f CONF.tmp CONF
///   fi) > /dev/null
/// A name or value holding a backslash is written with printf '%s\n'
/// instead of echo.  Nothing when the name or value holds a line break,
/// which would put a second line into the file.
std::optional<std::string> set_param_command(const std::string &conf, const std::string &var,
                                             const std::string &val);

#endif  // CVN_FS_CONFIG_H
