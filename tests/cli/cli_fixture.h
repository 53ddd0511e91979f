// The command-line tests' fixture: a data directory of the test's own (the
// headless machine's directory, so that the interactive code can make its
// files there for comparison), a private TMPDIR for the program's copies,
// the books written in CP866, and a look at everything in a directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run.h"
#include "common/cp866.h"
#include "support/machine.h"

namespace debitor::test {

// The text in CP866, cut or padded with blanks to the field's width.
inline std::string CliField(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

inline std::string CliRecord(std::string_view date, std::string_view doc, std::string_view customer,
                             std::string_view item, std::string_view amount) {
  return CliField(date, 8) + CliField(doc, 15) + CliField(customer, 15) + CliField(item, 15) + CliField(amount, 17);
}

// Every entry of a directory with what identifies its content: size,
// modification time, inode.
inline std::map<std::string, std::string> DirectoryState(const std::filesystem::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    state[e.path().filename().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                                          "." + std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
  }
  return state;
}

class CliTest : public MachineTest {
 protected:
  CliTest() {
    tmp = dir / "private-tmp";
    std::filesystem::create_directory(tmp);
    data = dir / "books";
    std::filesystem::create_directory(data);
  }
  ~CliTest() override {
    // Whatever ran, the program's private copies are gone.
    std::string left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp)) left += e.path().string() + " ";
    EXPECT_EQ(left, "") << "the program left files in its private TMPDIR";
  }

  void Book(const std::string& name, const std::string& bytes) { WriteFileBytes((data / name).string(), bytes); }
  std::string Bytes(const std::filesystem::path& path) { return ReadFileBytes(path.string()); }

  // Runs the program on the data directory (--data first), from the test's
  // own directory.
  CliResult Run(std::vector<std::string> args, CliOptions options = {}) {
    args.insert(args.begin(), {"--data", data.string()});
    return RunPlain(args, options);
  }
  CliResult RunPlain(const std::vector<std::string>& args, CliOptions options = {}) {
    options.env.push_back("TMPDIR=" + tmp.string());
    if (options.cwd.empty()) options.cwd = dir.string();
    return RunCli(args, options);
  }

  std::filesystem::path data;
  std::filesystem::path tmp;
};

// Today's date of the machine, as the program dates its printouts.
inline void TodayHere(int& year, int& month, int& day) {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

// Runs /usr/bin/python3 with the script and gives what it printed.
std::string Python(const std::string& script, const std::vector<std::string>& args);

}  // namespace debitor::test
