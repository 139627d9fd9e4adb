// Runs one screen of the dialog toolkit, chosen on the command line, and
// prints its result, so that tests can drive the screen in a real terminal.
//
//   screen_driver [--no-newt] [--hold] [--log FILE] [--out FILE] [--locale-dir DIR]
//                 SCREEN [ARGUMENTS...]
//
// The text UI is started (newtInit, newtCls, innewt = 1) before the screen
// and ended (newtFinished) after it; then "result=N" (and for the check box
// screen "checkbox=N") is written to standard output, or to the --out file,
// one per line.  With --no-newt the screen is called without the text UI.
// With --hold the text UI stays up after the screen returned, showing only
// the line "screen returned" on the background, until a key is pressed: a
// test can see that the screen left no window behind.
// "\n", "\t" and "\\" in the arguments become a newline, a tab and a
// backslash; the word @null stands for a NULL text.  --locale-dir binds the
// "install" text domain to DIR with the locale of the environment, so that a
// test catalogue can translate the toolkit's labels.
//
// Screens and their arguments (numbers are decimal integers):
//   error CODE MESSAGE
//   basedialog CAPTION LABEL LABEL1 BUTTON0 BUTTON1 DEFBUTTON [COMPONENT_TEXT]
//   cancel
//   message MESS BUTTON | message2 MESS BUTTON TITLE | strmessage MESS BUTTON
//   choice TITLE TEXT DEF_BTN PRINT_IN_NEWT
//   choicelist TITLE INTRO LIST QUESTION DEF_BTN   scrChoiseList (LIST's lines
//       as "a\nb\nc")
//   retry TITLE TEXT DEF_BTN
//   nextskipcancel TITLE TEXT DEF_BTN
//   action TITLE TEXT DEF ID=NAME...
//   components TITLE TEXT DEF ID=NAME...
//   insttype TITLE
//   choicecd
//   agreement TITLE DEF_BUTT FILE MODE
//   finished TITLE TEXT SHOW_REBOOT REBOOT_IS_DEFAULT
//   finishedcb TITLE TEXT CHECKBOX_TEXT CHECKBOX_SELECT SHOW_REBOOT REBOOT_IS_DEFAULT
//   row BUILDER WIDTH [LEFT_LABEL RIGHT_LABEL]
//       BUILDER: installButtons, installButtonsCancelOnly, installButtons2,
//       installButtonsWithTxt, installButtons3 (these two take the labels),
//       licenseButtons, cepButtons.  The row alone in a window titled
//       "Row"; the result is the index of the button that ended it, or
//       "form" (F12) or "none" (another hot key).
//   listbox HEIGHT WIDTH CURRENT ID=NAME...   listBoxGrid in a window, with a
//       Next button below; the result is the current entry's id.
//   radiolist HEIGHT WIDTH CURRENT ID=NAME... listGrid likewise; the result is
//       the selected entry's id, -1 when none is selected.
//
// Windows of package engines and downloads:
//   pkgprogress TITLE EVENT...  winProgress, then each event, then
//       winProgressStop; EVENT "-" reads further events from standard input,
//       one per line, before the text UI starts.  An event is
//       TYPE[|AMOUNT|TOTAL|LEN|NAME|SIZE|SUMMARY] (missing fields 0 or ""),
//       given to the record's dispatcher; "nodata:EVENT" gives it no record;
//       "pause" waits for a key (the screen between events).  The result is
//       "done" once the window is closed.
//   depdialog FILE RETRY        depDialog on FILE opened for reading and
//                               positioned at its end; also "retry=N".
//   missed [ENTRY...]           missedPackages; the result is "done".
//   proxy TITLE                 getProxyUserPassInput on a record filled with
//                               "untouched"; also "userName=..." and
//                               "userPassword=..." afterwards.
//   wrongproxy                  WrongProxyCredentialsMessage.
//   readstdin MESS              read_stdin (use --no-newt); the result is the
//                               text read.
//   passwdentry                 an entry with passwdfilter in a window; the
//                               result is the filter's buffer after Enter.
//   compactbar LABEL...         newtCompactButtonBar in a window; the result
//                               is the index of the button that ended it.
//
// Screens of the server products' installers (the result as the function
// gives it back):
//   xen                     ask_xen_installation; the result is the value it
//                           stored (0 entire server, 1 Xen virtual machines
//                           only).  A cancel ends the driver with 10.
//   removefinish CHECKBOX_SELECT SHOW_REBOOT REBOOT_IS_DEFAULT
//                           show_remove_finish_screen; also "checkbox=N".
// and the checks that ask questions, run in the working directory, which
// must hold the medium's check programs ("./InstallationCheck",
// "installer/conflict_check", ...):
//   running                 check_running_corvane
//   conflicts               check_conflicts; also "action=N" afterwards
#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvninstall.h"
#include "install.h"
#include "instnewt.h"
#include "misc.h"
#include "newt_form.h"
#include "newt_screen.h"
#include "product.h"

namespace {

std::FILE *out = stdout;

[[noreturn]] void usage(const std::string &why) {
  std::fprintf(stderr, "screen_driver: %s\n", why.c_str());
  std::exit(64);
}

std::string unescape(const std::string &arg) {
  std::string text;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] == '\\' && i + 1 < arg.size()) {
      const char next = arg[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    text += arg[i];
  }
  return text;
}

// The screen's arguments, unescaped; text() gives NULL for @null.
class Args {
 public:
  Args(std::vector<std::string> words) : words_(std::move(words)) {}
  std::size_t size() const { return words_.size(); }
  void need(std::size_t n) const {
    if (words_.size() < n) usage("this screen needs " + std::to_string(n) + " arguments");
  }
  const char *text(std::size_t i) const {
    return words_.at(i) == "@null" ? nullptr : words_.at(i).c_str();
  }
  int number(std::size_t i) const {
    char *end = nullptr;
    const long value = std::strtol(words_.at(i).c_str(), &end, 10);
    if (words_.at(i).empty() || *end != '\0') usage("not a number: " + words_.at(i));
    return static_cast<int>(value);
  }

 private:
  std::vector<std::string> words_;
};

// ID=NAME words from `first` on, as a list ended by a NULL name.
struct List {
  std::vector<std::string> names;
  std::vector<list_s> entries;
};

List make_list(const Args &args, std::size_t first) {
  List list;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string word = args.text(i);
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) usage("list entries are ID=NAME: " + word);
    list.names.push_back(word.substr(eq + 1));
  }
  for (std::size_t i = first; i < args.size(); ++i) {
    list.entries.push_back({list.names[i - first].c_str(), std::atoi(args.text(i))});
  }
  list.entries.push_back({nullptr, 0});
  return list;
}

void print_result(const std::string &value) { std::fprintf(out, "result=%s\n", value.c_str()); }
void print_result(int value) { print_result(std::to_string(value)); }

// The button row alone in a window; the index of the button that ended it.
std::string run_row(const Args &args) {
  args.need(2);
  const std::string builder = args.text(0);
  const int row_width = args.number(1);
  newtComponent left = nullptr, right = nullptr;
  newtGrid row = nullptr;
  if (builder == "installButtons") {
    row = installButtons(row_width, &left, &right);
  } else if (builder == "installButtonsCancelOnly") {
    row = installButtons(row_width, nullptr, &right);
  } else if (builder == "installButtons2") {
    row = installButtons2(row_width, &left, &right);
  } else if (builder == "installButtonsWithTxt") {
    args.need(4);
    row = installButtonsWithTxt(row_width, &left, &right, args.text(2), args.text(3));
  } else if (builder == "installButtons3") {
    args.need(4);
    row = installButtons3(row_width, &left, args.text(2), &right, args.text(3));
  } else if (builder == "licenseButtons") {
    row = licenseButtons(row_width, &left, &right);
  } else if (builder == "cepButtons") {
    row = cepButtons(row_width, &left, &right);
  } else {
    usage("unknown button row " + builder);
  }
  newtComponent form = toolkit_form();
  newtGridAddComponentsToForm(row, form, 1);
  newtGridWrappedWindow(row, newt_text("Row"));
  newtGridFree(row, 1);
  OpenForm screen(form);
  const newtComponent answer = run_form(form);
  if (answer == nullptr) return "none";
  if (answer == form) return "form";
  if (left != nullptr && answer == left) return "0";
  return answer == right ? (left ? "1" : "0") : "?";
}

// An entry with the password filter, ended by Enter: the filter's buffer.
std::string run_password_entry() {
  char buffer[32] = {0};
  const char *value = nullptr;
  newtComponent entry = newtEntry(-1, -1, "", 40, &value, NEWT_FLAG_RETURNEXIT);
  newtEntrySetFilter(entry, passwdfilter, buffer);
  newtGrid grid = newtCreateGrid(1, 1);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, entry, 0, 0, 0, 0, 0, 0);
  OpenForm screen(open_grid_window(grid, "Password"));
  run_form(screen.get());
  return buffer;
}

// Up to four compact buttons in a window: the index of the one that ended it.
std::string run_compact_bar(const Args &args) {
  newtComponent buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  const auto label = [&](std::size_t i) { return i < args.size() ? args.text(i) : nullptr; };
  newtGrid row = newtCompactButtonBar(label(0), &buttons[0], label(1), &buttons[1], label(2),
                                      &buttons[2], label(3), &buttons[3], nullptr);
  OpenForm screen(open_grid_window(row, "Compact"));
  const newtComponent answer = run_form(screen.get());
  for (int i = 0; i < 4; ++i)
    if (answer != nullptr && answer == buttons[i]) return std::to_string(i);
  return answer == screen.get() ? "form" : "none";
}

// A list part of `builder` in a window with a Next button under it.
int run_list_part(const Args &args, bool radio) {
  args.need(4);
  const int height = args.number(0);
  const int list_width = args.number(1);
  const List list = make_list(args, 3);
  const std::size_t entries = list.names.size();
  newtComponent listbox = radio ? nullptr : newtListbox(0, 0, 2, NEWT_FLAG_RETURNEXIT);
  std::vector<newtComponent> radios(entries);
  newtGrid part =
      radio ? listGrid(radios.data(), height, list_width, list.entries.data(), args.text(2))
            : listBoxGrid(&listbox, height, list_width, list.entries.data(), args.text(2));
  newtComponent next = newtButton(-1, -1, "Next");
  newtGrid grid = newtCreateGrid(1, 2);
  newtGridSetField(grid, 0, 0, NEWT_GRID_SUBGRID, part, 0, 0, 0, 0, 0, 0);
  newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, next, 0, 1, 0, 0, 0, 0);
  newtComponent form = toolkit_form();
  newtGridAddComponentsToForm(grid, form, 1);
  newtGridWrappedWindow(grid, newt_text(radio ? "listGrid" : "listBoxGrid"));
  newtGridFree(grid, 1);
  OpenForm screen(form);
  run_form(form);
  if (!radio)
    return static_cast<int>(reinterpret_cast<std::intptr_t>(newtListboxGetCurrent(listbox)));
  for (std::size_t i = 0; i < entries; ++i) {
    if (newtRadioGetCurrent(radios[i]) == radios[i]) return list.entries[i].id;
  }
  return -1;
}

// Splits `text` at `sep`.
std::vector<std::string> split(const std::string &text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

unsigned long long event_number(const std::vector<std::string> &fields, std::size_t i) {
  return i < fields.size() && !fields[i].empty() ? std::strtoull(fields[i].c_str(), nullptr, 10)
                                                 : 0;
}

// Replays the events of a package progress window.
void run_package_progress(const std::vector<std::string> &events, const char *title) {
  progWinData *data = winProgress(title);
  for (const std::string &word : events) {
    if (word == "pause") {
      if (innewt) newtWaitForKey();
      continue;
    }
    const bool no_data = word.rfind("nodata:", 0) == 0;
    const std::vector<std::string> fields = split(no_data ? word.substr(7) : word, '|');
    const auto text = [&](std::size_t i) { return i < fields.size() ? fields[i].c_str() : ""; };
    const int type = static_cast<int>(std::strtol(fields[0].c_str(), nullptr, 10));
    showProgress(type, no_data ? nullptr : data, event_number(fields, 1),
                 event_number(fields, 2),
                 static_cast<int>(std::strtol(text(3), nullptr, 10)), text(4), text(5), text(6));
  }
  winProgressStop(data);
}

// Runs the screen `name`; prints its results.
void run_screen(const std::string &name, const Args &args) {
  if (name == "error") {
    args.need(2);
    Error(args.number(0), "%s", args.text(1));
  } else if (name == "basedialog") {
    args.need(6);
    newtComponent co = nullptr;
    if (args.size() > 6 && args.text(6) != nullptr) {
      co = newtTextboxReflowed(-1, -1, newt_text(args.text(6)), 40, 0, 0, 0);
    }
    print_result(baseDialog(args.text(0), args.text(1), args.text(2), co, args.text(3),
                            args.text(4), args.number(5)));
  } else if (name == "cancel") {
    print_result(Cancel(0));
  } else if (name == "message") {
    args.need(2);
    show_message(args.text(0), args.text(1));
    print_result("done");
  } else if (name == "message2") {
    args.need(3);
    show_message2(args.text(0), args.text(1), args.text(2));
    print_result("done");
  } else if (name == "strmessage") {
    args.need(2);
    show_strmessage(args.text(0), args.text(1));
    print_result("done");
  } else if (name == "choice") {
    args.need(4);
    print_result(scrChoise(args.text(0), args.text(1), args.number(2), args.number(3)));
  } else if (name == "choicelist") {
    args.need(5);
    print_result(
        scrChoiseList(args.text(0), args.text(1), args.text(2), args.text(3), args.number(4)));
  } else if (name == "retry") {
    args.need(3);
    print_result(scrChoiseRetry(args.text(0), args.text(1), args.number(2)));
  } else if (name == "nextskipcancel") {
    args.need(3);
    print_result(scrChoiseNextSkipCancel(args.text(0), args.text(1), args.number(2)));
  } else if (name == "action" || name == "components") {
    args.need(3);
    const List list = make_list(args, 3);
    const auto screen = name == "action" ? scrSelectAction : scrSelectComponents;
    print_result(screen(args.text(0), args.text(1), list.entries.data(), args.number(2)));
  } else if (name == "insttype") {
    args.need(1);
    print_result(srcSelectInstType(args.text(0)));
  } else if (name == "choicecd") {
    print_result(scrChoiceCd());
  } else if (name == "agreement") {
    args.need(4);
    print_result(scrAgreement(args.text(0), args.number(1), args.text(2),
                              static_cast<AGRT_MODE>(args.number(3))));
  } else if (name == "finished") {
    args.need(4);
    print_result(scrFinished(args.text(0), args.text(1), args.number(2), args.number(3)));
  } else if (name == "finishedcb") {
    args.need(6);
    int checkbox = args.number(3);
    print_result(scrFinishedWithCheckBox(args.text(0), args.text(1), args.text(2), &checkbox,
                                         args.number(4), args.number(5)));
    std::fprintf(out, "checkbox=%d\n", checkbox);
  } else if (name == "xen") {
    int is_xen = -1;
    ask_xen_installation(&is_xen);
    print_result(is_xen);
  } else if (name == "removefinish") {
    args.need(3);
    int checkbox = args.number(0);
    print_result(show_remove_finish_screen(&checkbox, args.number(1), args.number(2)));
    std::fprintf(out, "checkbox=%d\n", checkbox);
  } else if (name == "running") {
    print_result(check_running_corvane());
  } else if (name == "conflicts") {
    print_result(check_conflicts());
    std::fprintf(out, "action=%d\n", static_cast<int>(action));
  } else if (name == "pkgprogress") {
    args.need(1);
    std::vector<std::string> events;
    for (std::size_t i = 1; i < args.size(); ++i) events.push_back(args.text(i));
    run_package_progress(events, args.text(0));
    print_result("done");
  } else if (name == "depdialog") {
    args.need(2);
    std::FILE *file = std::fopen(args.text(0), "r");
    if (file == nullptr) usage(std::string("cannot read ") + args.text(0));
    std::fseek(file, 0, SEEK_END);
    int retry = args.number(1);
    print_result(depDialog(file, &retry));
    std::fprintf(out, "retry=%d\n", retry);
    std::fclose(file);
  } else if (name == "missed") {
    std::vector<const char *> lines;
    for (std::size_t i = 0; i < args.size(); ++i) lines.push_back(args.text(i));
    lines.push_back(nullptr);
    missedPackages(lines.data());
    print_result("done");
  } else if (name == "proxy") {
    args.need(1);
    auth_pair pair;
    std::snprintf(pair.userName, sizeof pair.userName, "untouched");
    std::snprintf(pair.userPassword, sizeof pair.userPassword, "untouched");
    print_result(getProxyUserPassInput(args.text(0), &pair));
    std::fprintf(out, "userName=%s\nuserPassword=%s\n", pair.userName, pair.userPassword);
  } else if (name == "wrongproxy") {
    print_result(WrongProxyCredentialsMessage());
  } else if (name == "readstdin") {
    args.need(1);
    char *text = read_stdin(args.text(0));
    print_result(text);
    std::free(text);
  } else if (name == "passwdentry") {
    print_result(run_password_entry());
  } else if (name == "compactbar") {
    args.need(1);
    print_result(run_compact_bar(args));
  } else if (name == "row") {
    print_result(run_row(args));
  } else if (name == "listbox" || name == "radiolist") {
    print_result(run_list_part(args, name == "radiolist"));
  } else {
    usage("unknown screen " + name);
  }
}

}  // namespace

int main(int argc, char **argv) {
  bool use_newt = true;
  bool hold = false;
  std::string log_file, out_file;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string option = argv[i];
    if (option == "--no-newt") {
      use_newt = false;
    } else if (option == "--hold") {
      hold = true;
    } else if ((option == "--log" || option == "--out" || option == "--locale-dir") &&
               i + 1 < argc) {
      const std::string value = argv[++i];
      if (option == "--log") {
        log_file = value;
      } else if (option == "--out") {
        out_file = value;
      } else {
        std::setlocale(LC_ALL, "");
        bindtextdomain(TEXT_DOMAIN, value.c_str());
        textdomain(TEXT_DOMAIN);
      }
    } else {
      usage("unknown option " + option);
    }
  }
  if (i >= argc) usage("no screen given");
  const std::string screen = argv[i++];
  std::vector<std::string> words;
  for (; i < argc; ++i) words.push_back(unescape(argv[i]));
  // Events of the package progress window from standard input, read before
  // the text UI takes the terminal.
  if (screen == "pkgprogress") {
    std::vector<std::string> expanded;
    for (std::string &word : words) {
      if (word != "-") {
        expanded.push_back(std::move(word));
        continue;
      }
      char *line = nullptr;
      std::size_t capacity = 0;
      ssize_t length = 0;
      while ((length = getline(&line, &capacity, stdin)) >= 0) {
        std::string event(line, static_cast<std::size_t>(length));
        if (!event.empty() && event.back() == '\n') event.pop_back();
        if (!event.empty()) expanded.push_back(unescape(event));
      }
      std::free(line);
    }
    words = std::move(expanded);
  }
  const Args args(std::move(words));

  if (!log_file.empty()) log_path = log_file.data();
  if (!out_file.empty()) {
    out = std::fopen(out_file.c_str(), "w");
    if (out == nullptr) usage("cannot write " + out_file);
  }

  if (use_newt) {
    newtInit();
    newtCls();
    innewt = 1;
  }
  run_screen(screen, args);
  if (use_newt && hold) {
    newtDrawRootText(0, 0, "screen returned");
    newtRefresh();
    newtWaitForKey();
  }
  if (use_newt) {
    newtFinished();
    innewt = 0;
  }
  std::fflush(out);
  return 0;
}
