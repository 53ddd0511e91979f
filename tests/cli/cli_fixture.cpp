/*
 * Runs a Python script from a temporary file named by process id, collects its standard output
 * through a pipe, then waits for the child and deletes the file.
 */
#include "cli_fixture.h"

#include <cstdio>

namespace debitor::test {

std::string Python(const std::string& script, const std::vector<std::string>& args) {
  std::string path = (std::filesystem::temp_directory_path() / ("debitor-py-" + std::to_string(getpid()) + ".py")).string();
  WriteFileBytes(path, script);
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> a = {const_cast<char*>("/usr/bin/python3")};
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execv("/usr/bin/python3", a.data());
    _exit(127);
  }
  // The parent's write end must be closed, or read would never see the end of the output.
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  // The status is not passed on: a failed script shows only in its text.
  waitpid(pid, &status, 0);
  std::remove(path.c_str());
  return text;
}

}  // namespace debitor::test
