// The books' check at a start after a bad end: a change cut off by a crash is
// found, put back, and the check's findings are shown in the viewer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/screen.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "shell/program.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class StartCheck : public MachineTest {};

std::string Word(const char* utf8) {
  std::string s = Cp(utf8);
  s.resize(15, ' ');
  return s;
}

TEST_F(StartCheck, ACutOffChangeIsFoundAndTheFindingsShown) {
  // A clean start: nothing to check.
  WriteFileBytes("salesmen.dic", Word("Альфа") + Word("Бета") + Word("Бета"));
  EXPECT_FALSE(RecoverAtStart());

  // A crash inside an insert's rewrite leaves the safety copy.
  DictionaryFile dict;
  ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk);
  const std::string w = Word("Аист");
  std::copy(w.begin(), w.end(), dict.WorkEntry.begin());
  FileFaults().crashAfterWrite = 4 + 7;
  EXPECT_NE(InsertDictionaryEntry(dict), kDictionaryOk);
  ResetFileFaults();
  CloseDictionaryFile(dict);
  ASSERT_TRUE(std::filesystem::exists(SafetyCopyName("salesmen.dic")));
  EXPECT_TRUE(RecoverAtStart());
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName("salesmen.dic")));
  EXPECT_EQ(ReadFileBytes("salesmen.dic"), Word("Альфа") + Word("Бета") + Word("Бета"));

  std::string shown;
  term.Action([&] {
    for (int row = 0; row < 25; ++row) shown += ScreenText(row) + "\n";
  });
  term.Key(keys::kEsc);
  ShowBooksCheck();
  EXPECT_NE(shown.find("Проверка книг"), std::string::npos) << shown;
  EXPECT_NE(shown.find("salesmen.dic: record 3: 'Бета' is there twice (as record 2)"), std::string::npos) << shown;
}

}  // namespace
}  // namespace debitor::test
