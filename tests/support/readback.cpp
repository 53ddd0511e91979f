/*
 * Reads table files through outside programs and turns their answers into rows of strings. The
 * Python scripts join their results with control characters, 0x1f between fields, 0x1e between
 * rows and 0x1d between sheets, which SplitRows and SplitSheets take apart again; script and
 * splitter must agree on them. All programs run through RunCommand without a shell. When a Python
 * run fails, the result holds a marker text, so that a comparison shows the cause instead of an
 * empty table.
 */
#include "support/readback.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace debitor::test {
namespace {

// "a\x1fb\x1ec" gives {a, b} and {c}. Empty output gives no rows, but an empty row between two
// separators gives a row with one empty field. A separator at the very end adds no further row.
Rows SplitRows(const std::string& out) {
  Rows rows;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\x1e', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
      size_t sep = line.find('\x1f', from);
      fields.push_back(line.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
      if (sep == std::string::npos) break;
      from = sep + 1;
    }
    rows.push_back(fields);
    at = end + 1;
  }
  return rows;
}

std::vector<Rows> SplitSheets(const std::string& out) {
  std::vector<Rows> sheets;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\x1d', at);
    if (end == std::string::npos) end = out.size();
    sheets.push_back(SplitRows(out.substr(at, end - at)));
    at = end + 1;
  }
  return sheets;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "debitor-formats-XXXXXX").string();
  // A test without its directory cannot go on, so failure ends the program. mkdtemp writes the
  // final name into pattern itself.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Precondition: argv is not empty. Standard error is not captured and goes where the test's own
// goes. A failed pipe or spawn leaves the status at -1.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end; both original descriptors are then
  // closed, as descriptor 1 is all it needs.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call. The list must end in a null
  // pointer.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before reading: while it is open, read would
  // never report the end of the output.
  close(pipe_fds[1]);
  if (spawned == 0) {
    char buffer[65536];
    // Everything is read before waitpid. Waiting first could hang, with the child blocked on a
    // full pipe. A read interrupted by a signal is tried again.
    for (;;) {
      ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
      if (n > 0) {
        result.out.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(pipe_fds[0]);
  if (spawned != 0) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

Rows ReadCsvWithPython(const std::string& path, const std::string& encoding, char delimiter) {
  // strict makes the csv module raise on malformed input, which ends in a non-zero status. The
  // answer is written as UTF-8 bytes, whatever the locale's encoding.
  static const char* script = R"PY(
import csv, sys
path, encoding, delimiter = sys.argv[1], sys.argv[2], sys.argv[3]
with open(path, encoding=encoding, newline="") as f:
    rows = list(csv.reader(f, delimiter=delimiter, strict=True))
sys.stdout.buffer.write("\x1e".join("\x1f".join(r) for r in rows).encode("utf-8"))
)PY";
  CommandResult run = RunCommand({"/usr/bin/python3", "-c", script, path, encoding, std::string(1, delimiter)});
  if (run.status != 0) return {{"python3 failed"}};
  return SplitRows(run.out);
}

std::vector<Rows> ReadXlsxWithOpenpyxl(const std::string& path, bool values) {
  // The order of the type checks matters: in Python a bool is also an int, so it is caught before
  // the numbers. A bold 12.5 with format 0.00 comes out as "n:12.5|0.00*". Columns without a set
  // width are left out of the first row.
  static const char* script = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=(sys.argv[2] == "1"))
sheets = []
for ws in wb.worksheets:
    widths = ["%s=%.1f" % (k, v.width) for k, v in sorted(ws.column_dimensions.items()) if v.width]
    rows = [[ws.title, str(ws.freeze_panes)] + widths]
    for r, row in enumerate(ws.iter_rows()):
        out = []
        for c in row:
            v = c.value
            if v is None:
                t = "b:"
            elif isinstance(v, bool):
                t = "?:bool"
            elif isinstance(v, datetime.datetime):
                t = "d:" + v.date().isoformat() + "|" + c.number_format
            elif isinstance(v, (int, float)):
                t = "n:" + repr(v) + "|" + c.number_format
            elif isinstance(v, str) and v.startswith("=") and c.data_type == "f":
                t = "f:" + v
            else:
                t = "s:" + str(v)
            if c.font is not None and c.font.b:
                t += "*"
            out.append(t)
        rows.append(out)
    sheets.append("\x1e".join("\x1f".join(x) for x in rows))
sys.stdout.buffer.write("\x1d".join(sheets).encode("utf-8"))
)PY";
  CommandResult run = RunCommand({"/usr/bin/python3", "-c", script, path, values ? "1" : "0"});
  if (run.status != 0) return {{{"openpyxl failed"}}};
  return SplitSheets(run.out);
}

std::vector<std::string> ConvertWithLibreOffice(const std::string& path, const std::string& filter,
                                                const std::string& out_dir) {
  // Holds only the profile and vanishes on return; the converted files stay in out_dir. A separate
  // profile keeps the user's own settings out of the result.
  ScratchDir work;
  std::filesystem::create_directories(work.path() / "profile/user");
  {
    // Every formula recalculated on loading, whoever wrote the file.
    std::ofstream settings(work.path() / "profile/user/registrymodifications.xcu");
    settings << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
  }
  std::string profile = "file://" + (work.path() / "profile").string();
  CommandResult run = RunCommand({"/usr/bin/soffice", "--headless", "--norestore",
                                  "-env:UserInstallation=" + profile, "--convert-to", filter, "--outdir",
                                  out_dir, path});
  std::vector<std::string> files;
  // A failed conversion gives an empty list.
  if (run.status != 0) return files;
  // "Writing sheet NAME -> FILE" for each sheet of a CSV, else
  // "convert FROM as a Calc document -> FILE using filter : ...".
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    // The name runs from the arrow to " using filter" if that follows, else to the end of the
    // line: "... -> /tmp/o/a.ods using filter : calc8" gives "/tmp/o/a.ods".
    std::string file = line.substr(arrow + 4);
    size_t using_at = file.find(" using filter");
    if (using_at != std::string::npos) file.resize(using_at);
    files.push_back(file);
  }
  return files;
}

std::vector<std::string> OdsFrozenSheets(const std::string& path) {
  static const char* script = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
C = "{urn:oasis:names:tc:opendocument:xmlns:config:1.0}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("settings.xml"))
names = []
for tables in root.iter(C + "config-item-map-named"):
    if tables.get(C + "name") != "Tables":
        continue
    for entry in tables.findall(C + "config-item-map-entry"):
        items = {i.get(C + "name"): i.text for i in entry.findall(C + "config-item")}
        if items.get("VerticalSplitMode") == "2" and items.get("VerticalSplitPosition") == "1":
            names.append(entry.get(C + "name"))
sys.stdout.buffer.write("\x1f".join(names).encode("utf-8"))
)PY";
  CommandResult run = RunCommand({"/usr/bin/python3", "-c", script, path});
  if (run.status != 0) return {"python3 failed"};
  Rows rows = SplitRows(run.out);
  // The names come as a single row. With no frozen sheet the script prints nothing, SplitRows
  // gives no row, and rows[0] must not be touched.
  return rows.empty() ? std::vector<std::string>{} : rows[0];
}

// Works in whole numbers, so no binary rounding can blur a comparison. "-1234.5" gives whole 1234
// and cents 5, scaled to 50, and so -123450. LLONG_MIN marks text that is no figure.
long long KopecksOf(const std::string& figure) {
  if (figure.empty()) return LLONG_MIN;
  size_t at = 0;
  bool negative = figure[0] == '-';
  if (negative) at = 1;
  long long whole = 0, cents = 0;
  // -1 until the point is seen, then the number of decimals taken, at most 2. A second point
  // therefore falls through to the rejection.
  int decimals = -1;
  bool digits = false;
  for (; at < figure.size(); ++at) {
    char c = figure[at];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (decimals < 0) {
        whole = whole * 10 + (c - '0');
      } else if (decimals < 2) {
        cents = cents * 10 + (c - '0');
        // Zeros past the second decimal are accepted without being counted: "7.050" is 705, while
        // "7.051" is rejected.
        ++decimals;
      } else if (c != '0') {
        return LLONG_MIN;  // finer than a kopeck
      }
    } else {
      return LLONG_MIN;
    }
  }
  // Refuses a lone "-" or ".", which would otherwise pass as zero.
  if (!digits) return LLONG_MIN;
  if (decimals == 1) cents *= 10;
  long long value = whole * 100 + cents;
  return negative ? -value : value;
}

}  // namespace debitor::test
