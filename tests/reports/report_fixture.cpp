/*
 * Builds the fixed-width files the report tests read, and cuts a finished report back into lines
 * to compare. Widths are counted in CP866 bytes, one to a character, so text is converted before
 * it is padded, cut or placed.
 */
#include "report_fixture.h"

#include <filesystem>

#include "common/cp866.h"

namespace debitor::test {

std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

std::string Record(std::string_view date, std::string_view customer, std::string_view amount) {
  return Field(date, 8) + Field("N-1", 15) + Field(customer, 15) + Field("Товар", 15) + Field(amount, 17);
}

std::string Records(std::initializer_list<std::string> records) {
  std::string all;
  for (const auto& r : records) all += r;
  return all;
}

void WriteDictionary(std::initializer_list<std::string_view> names) {
  std::string all;
  for (auto n : names) all += Field(n, 15);
  WriteFileBytes("salesmen.dic", all);
}

std::vector<std::string> ReportLines(const std::string& name) {
  std::string bytes = ReadFileBytes(name);
  EXPECT_EQ(bytes.size() % 80, 0u) << "the report is not made of 80-byte lines";
  std::vector<std::string> lines;
  // A short tail fails the size check above and is left out of the lines.
  for (size_t at = 0; at + 80 <= bytes.size(); at += 80) {
    EXPECT_EQ(bytes.substr(at + 78, 2), "\r\n") << "line " << lines.size();
    lines.push_back(bytes.substr(at, 78));
  }
  return lines;
}

std::string FramedRow() {
  std::string row(78, ' ');
  for (int c : {0, 19, 38, 57, 77}) row[static_cast<size_t>(c)] = static_cast<char>(0xB3);
  return row;
}

void Put(std::string& line, int column, std::string_view utf8) {
  std::string t = Cp(utf8);
  // Takes out as many bytes as it puts in, so the line keeps its length as long as the text ends
  // inside it.
  line.replace(static_cast<size_t>(column), t.size(), t);
}

int OpenDescriptors() {
  int n = 0;
  // The count includes the descriptor this iterator itself holds, so compare one count with
  // another.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace debitor::test
