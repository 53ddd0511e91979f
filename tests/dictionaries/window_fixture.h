// What the dictionary window tests share: dictionary files made of words,
// the screen read back as list positions, and the window run on a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_window.h"
#include "support/machine.h"

namespace debitor::test {

// One 15-byte entry (CP866, blank-padded) from a UTF-8 word.
inline std::string Field(std::string_view utf8, size_t width = 15) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}
// 15-byte entries from UTF-8 words.
std::string EntryBytes(const std::vector<std::string>& words);
// The file's entries as UTF-8 words without their trailing blanks.
std::vector<std::string> Words(const std::string& fileName);
// Words W00, W01, ... (count of them), in collation order.
std::vector<std::string> Numbered(int count);

// The list as the window shows it at one wait for input.
struct ListView {
  std::string firstRow;  // the word on the first list row (UTF-8, trimmed)
  int cursorRow = -1;    // list row (0-based) in the current-row attribute
  std::string current;   // the word on that row
  int thumbRow = -1;     // screen row of the thumb in the scroll column
  int shownRows = 0;     // list rows holding a word
  int button = 0;        // the highlighted button, 1-6, 0 for none
};
ListView LookAtList();

// The caption of the message box or question shown now (UTF-8, trimmed), or "".
std::string BoxText();

class DictionaryWindowTest : public MachineTest {
 public:
  const DictionaryDescriptor& customers = CustomersDictionary();

  void Given(const std::vector<std::string>& words) { WriteFileBytes("salesmen.dic", EntryBytes(words)); }
  // Runs the customers' window; the script must end it.
  int Run() {
    chosen.assign(15, '#');
    return RunDictionary(customers, reinterpret_cast<uint8_t*>(chosen.data()));
  }
  void Look(ListView& into) {
    term.Action([&into] { into = LookAtList(); });
  }
  // Checks at this wait that a message box or question with this text is shown.
  void ExpectBox(const std::string& text) {
    term.Action([text] { EXPECT_EQ(BoxText(), text); });
  }
  // Presses button k (1-6) of the window with two clicks.
  void Press(int k) {
    const ScreenPos& at = customers.ButtonPos[static_cast<size_t>(k - 1)];
    term.Click(at.col, at.row);
    term.Click(at.col, at.row);
  }
  // Keys for the entry dialog: F1 clears the field, the text, Enter twice.
  void TypeEntry(const std::string& text) {
    term.Key(keys::kF1);
    term.Type(text);
    term.Keys({keys::kEnter, keys::kEnter});
  }
  void Yes() { term.Keys({keys::kLeft, keys::kEnter}); }
  void CloseMessage() { term.Key(keys::kEnter); }

  std::string chosen;
};

}  // namespace debitor::test
