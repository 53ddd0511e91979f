/*
 * Answers a start with arguments: help and version at once, otherwise by finding the command,
 * checking its arguments and running it. The synopsis texts of the command table are the grammar:
 * TakeApart splits one into words, operands and options, and Parse fills an Invocation by them.
 * Failures travel back as an Outcome, and AnswerCommandLine alone turns it into a line on standard
 * error and an exit code. The private directory exists only around the command's run, after the
 * whole line has been accepted.
 */
#include "cli/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer.h"
#include "cli/cleanup.h"
#include "cli/commands.h"

namespace debitor {

namespace {

// Also serves as a mark: AnswerCommandLine compares a failure's message with this text to print it
// without the "debitor: " prefix.
constexpr const char* kUsage =
    "usage: debitor [--help | --version] | debitor [--data DIR] COMMAND ... (debitor --help lists the commands)";

constexpr const char* kIntroduction =
    "\n"
    "Debitor is an accounts-receivable ledger: it records sales to customers and\n"
    "payments from them, keeps the dictionaries of customers, goods and payment\n"
    "forms, and prints balance reports per customer and for all customers.\n"
    "\n"
    "Start it without arguments in the directory that holds the books\n"
    "(SELL1.BAS, SELL2.BAS, salesmen.dic, towar.dic, form_opl.dic); missing ones\n"
    "are created there when first needed.  It runs full screen in a UTF-8\n"
    "terminal of at least 80 columns by 25 rows.  One copy at a time works on a\n"
    "directory.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The commands run without the terminal, beside a copy working on the same\n"
    "books, and write nothing into the data directory:\n"
    "\n";

// Ends in the middle of the --format line, because HelpText adds the names of the formats there
// before kClosing follows.
constexpr const char* kOptions =
    "\n"
    "  --data DIR     the directory of the books (the current one by default)\n"
    "  --from, --to   the period: DD.MM.YYYY, DD.MM.YY or YYYY-MM-DD (from the\n"
    "                 earliest and to the last date by default)\n"
    "  --full         the customer report with every sale and payment\n"
    "  --as-of DATE   the date of the aged receivables (today by default)\n"
    "  --buckets LIST the aged receivables' buckets: their upper bounds in days,\n"
    "                 rising (30,60,90,180 by default)\n"
    "  --firm NAME    our firm's name in the reconciliation statement (FIRM.CFG of\n"
    "                 the data directory by default)\n"
    "  --printer NAME the CUPS printer to print on (by default the one PRINTER.STP\n"
    "                 of the data directory chooses, else CUPS' default)\n"
    "  --copies N     the number of copies, 1 to 999 (1 by default)\n"
    "  --format F     ";

constexpr const char* kClosing =
    "  --output FILE  the answer into FILE (written aside, then renamed into place);\n"
    "                 standard output by default\n"
    "\n"
    "Exit codes: 0 done, 1 a failure, 2 a wrong command line.  The keys, the\n"
    "files, the commands, their CSV columns and printing are described in\n"
    "debitor(1).\n";

int Print(const std::string& text, const char* what) {
  // Cleared so that an old error is not reported as the cause; when the failed write sets none,
  // the message says "write error". The flush belongs to the check, since text still in the buffer
  // may fail only then.
  errno = 0;
  if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0) {
    int error = errno;
    fprintf(stderr, "debitor: cannot write the %s: %s\n", what, error ? ErrorText(error).c_str() : "write error");
    return 1;
  }
  return 0;
}

// The text in lines of at most `width` characters, each indented.
std::string Wrapped(std::string_view text, size_t indent, size_t width) {
  std::string out, line(indent, ' ');
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    // The width includes the indent: with 6 and 78, 72 characters are left for words. A word too
    // long for that gets a line of its own and is not split. The first test keeps an empty line
    // from being put out before such a word.
    if (line.size() > indent && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.assign(indent, ' ');
    }
    if (line.size() > indent) line += ' ';
    line += word;
    at = end + 1;
  }
  return out + line + "\n";
}

std::string HelpText() {
  std::string text = "Usage: debitor [--help | --version]\n";
  for (const Command& c : Commands()) text += "       debitor [--data DIR] " + std::string(c.Synopsis) + "\n";
  text += kIntroduction;
  for (const Command& c : Commands()) {
    // Cuts at the first bracketed option: "report customer NAME [--from DATE] ..." becomes "report
    // customer NAME". A synopsis without one, such as "check", stays whole, as find then gives
    // npos.
    std::string words = std::string(c.Synopsis.substr(0, c.Synopsis.find(" [")));
    text += "  " + words + "\n" + Wrapped(c.Summary, 6, 78);
  }
  text += kOptions;
  std::string names;
  for (const OutputFormat& f : OutputFormats()) names += (names.empty() ? "" : ", ") + std::string(f.Name);
  text += names + " (txt by default)\n";
  text += kClosing;
  return text;
}

// A message is one line, whatever the names in it hold.
std::string OneLine(std::string text) {
  // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there,
  // count as below 0x20 and turn into question marks.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// The synopsis of a command, taken apart.
struct Operand {
  std::string_view Name;     // NAME, or the choice "a|b|c"
  bool Choice = false;
};
struct OptionSpec {
  std::string_view Name;   // "--from"
  std::string_view Value;  // "DATE", empty for a flag
};
// The parts are views into the synopsis text, not copies, so that text must outlive them; the
// command table's literals do.
struct Synopsis {
  std::vector<std::string_view> Words;
  std::vector<Operand> Operands;
  std::vector<OptionSpec> Options;
};

// Sorts the tokens by how they begin, and the order of the tests counts: a choice such as
// "sales|payments" is lower-case too and would be taken for a command word if the bar were not
// looked for first. Repeated blanks give no empty token, so front() and back() always have a
// character.
Synopsis TakeApart(std::string_view text) {
  Synopsis s;
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) tokens.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    if (t.front() == '[') {
      OptionSpec o;
      // "[--full]" is closed in one token and so a flag: of its 8 characters, the 6 of "--full"
      // are kept. "[--from DATE]" arrives as two tokens, "[--from" and "DATE]", and the second
      // gives the value's name without its bracket.
      bool closed = t.back() == ']';
      o.Name = t.substr(1, t.size() - 1 - (closed ? 1 : 0));
      if (!closed && i + 1 < tokens.size()) {
        std::string_view v = tokens[++i];
        o.Value = v.substr(0, v.size() - (v.back() == ']' ? 1 : 0));
      }
      s.Options.push_back(o);
    } else if (t.starts_with("--")) {
      // An option the command needs (its command refuses to run without it).
      OptionSpec o;
      o.Name = t;
      // Only a capitalised token is taken as the value's name, so "--to DIR" takes a value, while
      // an unbracketed option followed by anything else is a flag.
      if (i + 1 < tokens.size() && tokens[i + 1].front() >= 'A' && tokens[i + 1].front() <= 'Z') o.Value = tokens[++i];
      s.Options.push_back(o);
    } else if (t.find('|') != std::string_view::npos) {
      s.Operands.push_back({t, true});
    } else if (t.front() >= 'A' && t.front() <= 'Z') {
      s.Operands.push_back({t, false});
    } else {
      s.Words.push_back(t);
    }
  }
  return s;
}

// Compares whole alternatives, so "pay" does not match "payments".
bool InChoice(std::string_view choice, std::string_view word) {
  size_t at = 0;
  while (at <= choice.size()) {
    size_t end = choice.find('|', at);
    if (end == std::string_view::npos) end = choice.size();
    if (choice.substr(at, end - at) == word) return true;
    at = end + 1;
  }
  return false;
}

std::string Joined(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view w : words) out += (out.empty() ? "" : " ") + std::string(w);
  return out;
}

// The directory made absolute and checked; the data directory must exist.
Outcome DataDirectory(const std::string& given, std::string& absolute) {
  const char* path = given.empty() ? "." : given.c_str();
  struct stat st;
  if (stat(path, &st) != 0) return Failure("no such data directory: " + std::string(path));
  if (!S_ISDIR(st.st_mode)) return Failure("the data directory " + std::string(path) + " is not a directory");
  // With a null buffer realpath allocates the result, which is freed below once copied.
  char* real = realpath(path, nullptr);
  if (!real) return Failure("cannot reach the data directory " + std::string(path) + ": " + ErrorText(errno));
  absolute = real;
  free(real);
  return Done();
}

// Checks the arguments after the program's name against the commands.
Outcome Parse(const std::vector<std::string>& args, Invocation& inv, const Command*& command) {
  std::string dataDir;
  bool dataGiven = false;
  // The words that may name a command: the arguments before the first
  // option, the global --data aside.
  std::vector<std::string> rest;
  // Takes --data out wherever it stands. All other arguments stay in rest in their given order,
  // options and their values included, so the command's words must come first there.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--data" || a.rfind("--data=", 0) == 0) {
      if (dataGiven) return WrongCommandLine("--data is given twice");
      dataGiven = true;
      if (a == "--data") {
        if (i + 1 >= args.size()) return WrongCommandLine("--data needs a directory");
        dataDir = args[++i];
      } else {
        // Skips the 7 characters of "--data=".
        dataDir = a.substr(7);
      }
      if (dataDir.empty()) return WrongCommandLine("--data needs a directory");
      continue;
    }
    rest.push_back(a);
  }

  command = nullptr;
  Synopsis synopsis;
  for (const Command& c : Commands()) {
    Synopsis s = TakeApart(c.Synopsis);
    // Too few arguments for this command's words; the comparison below may then index rest without
    // a further check.
    if (s.Words.size() > rest.size()) continue;
    bool match = true;
    for (size_t w = 0; w < s.Words.size() && match; ++w) match = rest[w] == s.Words[w];
    // The command with the most matching words wins, whatever the order of the table. "print
    // report customer X" matches both "print" with one word and "print report customer" with
    // three, and the latter is taken; otherwise "report" would be read as the FILE to print.
    if (match && (!command || s.Words.size() > synopsis.Words.size())) {
      command = &c;
      synopsis = s;
    }
  }
  if (!command) {
    // Tells a wrong second word from a wrong start: "report foo" names the unknown command, while
    // "foo", or --data with nothing after it, gets the usage line.
    bool known = false;
    for (const Command& c : Commands()) known |= !rest.empty() && TakeApart(c.Synopsis).Words.front() == rest[0];
    if (known) {
      std::string words = rest[0] + (rest.size() > 1 && rest[1].rfind("-", 0) != 0 ? " " + rest[1] : "");
      return WrongCommandLine("unknown command '" + words + "' (debitor --help lists the commands)");
    }
    return WrongCommandLine(kUsage);
  }
  inv.Command = Joined(synopsis.Words);

  size_t operand = 0;
  bool optionsEnd = false;
  for (size_t i = synopsis.Words.size(); i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
      continue;
    }
    // A lone "-" counts as an operand, and after "--" so does everything else, which lets a
    // customer's name begin with a dash.
    if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      std::string name = a, value;
      bool inlineValue = false;
      // Splits at the first equals sign only, so a value may contain others: "--firm=A=B" gives
      // "A=B".
      if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
      const OptionSpec* option = nullptr;
      for (const OptionSpec& o : synopsis.Options)
        if (o.Name == name) option = &o;
      if (!option) return WrongCommandLine("unknown option '" + name + "' for " + inv.Command);
      if (inv.Has(name)) return WrongCommandLine(name + " is given twice");
      if (option->Value.empty()) {
        if (inlineValue) return WrongCommandLine(name + " takes no value");
      } else if (!inlineValue) {
        if (i + 1 >= rest.size()) return WrongCommandLine(name + " needs " + std::string(option->Value));
        // The next argument is the value whatever it looks like, even when it begins with a dash.
        value = rest[++i];
      }
      // The value's name in the synopsis chooses the check. An empty date is caught here as "not a
      // date", before the general test for an empty value below.
      if (option->Value == "DATE" && !ParseCommandDate(value))
        return WrongCommandLine("not a date: '" + value + "' (DD.MM.YYYY, DD.MM.YY or YYYY-MM-DD)");
      if (option->Value == "F" && !FindOutputFormat(value))
        return WrongCommandLine("unknown format '" + value + "'");
      if (!option->Value.empty() && value.empty()) return WrongCommandLine(name + " needs " + std::string(option->Value));
      // A file of the answer is named from where the command was given.
      if (option->Value == "FILE" && value[0] != '/') {
        // getcwd allocates the buffer here, so it must be freed. For example, out.csv given in
        // /srv/books becomes /srv/books/out.csv.
        char* here = getcwd(nullptr, 0);
        if (!here) return Failure("cannot tell the current directory: " + ErrorText(errno));
        value = std::string(here) + "/" + value;
        free(here);
      }
      inv.Options.emplace_back(name, value);
      continue;
    }
    if (operand >= synopsis.Operands.size()) return WrongCommandLine("unexpected argument '" + a + "' for " + inv.Command);
    const Operand& o = synopsis.Operands[operand++];
    if (o.Choice && !InChoice(o.Name, a))
      return WrongCommandLine("unknown command '" + inv.Command + " " + a + "' (debitor --help lists the commands)");
    inv.Operands.push_back(a);
  }
  // Names only the first operand still missing. An option the synopsis shows without brackets is
  // not asked for here.
  if (operand < synopsis.Operands.size()) {
    const Operand& o = synopsis.Operands[operand];
    return WrongCommandLine(inv.Command + " needs " + std::string(o.Choice ? "one of " : "") + std::string(o.Name));
  }
  // Comes last, so a mistake in the command line is reported before a missing data directory.
  return DataDirectory(dataDir, inv.DataDir);
}

}  // namespace

bool Invocation::Has(std::string_view option) const { return Value(option) != nullptr; }

// The pointer leads into Options and holds only until that vector changes. Parse refuses an option
// given twice, so the first match is the only one.
const std::string* Invocation::Value(std::string_view option) const {
  for (const auto& [name, value] : Options)
    if (name == option) return &value;
  return nullptr;
}

// Parse has already turned away values that are no dates, so for a DATE option nothing means that
// it was not given.
std::optional<CommandDate> Invocation::Date(std::string_view option) const {
  const std::string* value = Value(option);
  if (!value) return std::nullopt;
  return ParseCommandDate(*value);
}

// --help and --version are answered only when they are the sole argument; beside others they go
// through Parse like any argument.
int AnswerCommandLine(int argc, const char* const argv[], const char* version) {
  if (argc <= 1) return -1;
  if (argc == 2 && strcmp(argv[1], "--help") == 0) return Print(HelpText(), "help");
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return Print("debitor " + std::string(version) + "\n", "version");
  std::vector<std::string> args(argv + 1, argv + argc);
  Invocation inv;
  const Command* command = nullptr;
  Outcome outcome = Parse(args, inv, command);
  // A wrong command line never gets as far as making the directory. The removal runs whatever the
  // command's outcome, and does nothing when no directory was registered.
  if (outcome.Ok()) {
    outcome = MakePrivateDirectory();
    if (outcome.Ok()) outcome = command->Run(inv);
    RemovePrivateDirectory();
  }
  if (!outcome.Ok()) {
    if (outcome.Message == kUsage)
      fprintf(stderr, "%s\n", kUsage);
    else if (!outcome.Message.empty())  // findings already on stdout have nothing more to say
      fprintf(stderr, "debitor: %s\n", OneLine(outcome.Message).c_str());
  }
  return outcome.Code;
}

}  // namespace debitor
