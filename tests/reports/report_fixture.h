// Journal, dictionary and report files for the report tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/progress.h"
#include "reports/report_frame.h"
#include "support/machine.h"

namespace debitor::test {

// A CP866 field of the given width, blank-padded.
std::string Field(std::string_view utf8, size_t width);
// One 70-byte journal record.
std::string Record(std::string_view date, std::string_view customer, std::string_view amount);
std::string Records(std::initializer_list<std::string> records);
void WriteDictionary(std::initializer_list<std::string_view> names);
// ALL_SELL.TXT cut into its 80-byte lines; each line is checked to end in CR LF
// and given back as its 78 CP866 characters.
std::vector<std::string> ReportLines(const std::string& name = "ALL_SELL.TXT");
// 78 blanks with rules at the table's columns; 0-based column placement.
std::string FramedRow();
void Put(std::string& line, int column, std::string_view utf8);
// The number of descriptors the process has open.
int OpenDescriptors();

// A report test: the progress window off before and after each test, and
// one run of the reports (its pass hook and window set by the test).
class ReportTest : public MachineTest {
 protected:
  ReportTest() { SetProgressEnabled(0); }
  ~ReportTest() override { SetProgressEnabled(0); }

  // The period of the next report, from two DD.MM.YY texts.
  void SetPeriod(const char* from, const char* to) {
    std::string f = Field(from, 8), t = Field(to, 8);
    ASSERT_TRUE(CheckPeriod(f.data(), t.data(), run.Period));
  }

  ReportRun run;
};

}  // namespace debitor::test
