/*
 * Turns what a user does into queued terminal steps and reads the outcome back from the files and
 * the screen. The steps are queued before the browser runs and played in order while it runs, so
 * the helpers must be called in the order in which the screens will appear. The form helpers put a
 * word into pickWords along with each F4 key, and the pick list installed by the constructor takes
 * the words in the same order. ShownDocs and CurrentRow look at the screen at once, so a script
 * reaches them through the Snap methods.
 */
#include "journal_browser_fixture.h"

#include <cstring>

#include "common/cp866.h"
#include "console/screen.h"
#include "dialogs/form.h"

namespace debitor::test {

JournalBrowserTest::JournalBrowserTest() {
  clock.SetToday(1998, 3, 15);
  SetPickList([this](const DictionaryDescriptor& d, uint8_t* entry) {
    // Noted before the queue is looked at, so a request that ends without a choice is counted too.
    picked.push_back(&d);
    if (pickWords.empty()) return false;
    std::string word = JField(pickWords.front(), 15);
    pickWords.pop_front();
    // The entry takes exactly 15 bytes, without a terminator.
    std::memcpy(entry, word.data(), 15);
    return true;
  });
}

// The installed function holds a pointer to this fixture and must not outlive it.
JournalBrowserTest::~JournalBrowserTest() { SetPickList(nullptr); }

void JournalBrowserTest::WriteJournal(const std::vector<std::string>& records, const char* file) {
  WriteFileBytes(file, Join(records));
}

std::vector<std::string> JournalBrowserTest::JournalRecords(const char* file) {
  std::string bytes = ReadFileBytes(file);
  std::vector<std::string> out;
  // Bytes at the end that do not make a whole record are left out.
  for (size_t at = 0; at + 70 <= bytes.size(); at += 70) out.push_back(bytes.substr(at, 70));
  return out;
}

std::vector<std::string> JournalBrowserTest::Dated(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char date[32];
    // Record 27 is dated 28.03.98 and record 28 starts again at 01.03.98.
    std::snprintf(date, sizeof date, "%02d.03.98", i % 28 + 1);
    out.push_back(JRecord(date, "N" + std::to_string(i), "Иванов", "Гвозди", "1.00"));
  }
  return out;
}

void JournalBrowserTest::FillEntry(const char* date, const char* doc, const char* customer, const char* item,
                                   const char* amount) {
  for (const char* typed : {date, doc}) {
    if (typed) term.Type(typed);
    term.Key(keys::kEnter);
  }
  for (const char* word : {customer, item}) {
    if (word && *word) {
      pickWords.push_back(word);
      term.Key(keys::kF4);
    }
    term.Key(keys::kEnter);
  }
  if (amount) term.Type(amount);
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);  // the first button
}

void JournalBrowserTest::FillMask(const char* from, const char* to, const char* customer, const char* item,
                                  const char* amountFrom, const char* amountTo) {
  const char* values[] = {from, to, customer, item, amountFrom, amountTo};
  int last = -1;
  // An empty string counts as given: the field is passed, but the walk goes at least that far.
  for (int i = 0; i < 6; ++i)
    if (values[i]) last = i;
  for (int i = 0; i <= last; ++i) {
    const char* v = values[i];
    if (v && *v) {
      if (i == 2 || i == 3) {
        pickWords.push_back(v);
        term.Key(keys::kF4);
      } else {
        term.Type(v);
      }
    }
    term.Key(keys::kEnter);
  }
  // The fields not reached keep their text.
  if (last < 5) term.Key(keys::kEsc);
  // After the sixth field Enter has already led to the buttons; from an earlier field the Esc
  // above leads there.
  term.Key(keys::kEnter);  // " Установ маски "
}

std::vector<std::string> JournalBrowserTest::ShownDocs() {
  std::vector<std::string> docs;
  // The 13 list rows; a row without a document number is skipped, so positions in the result need
  // not be screen rows.
  for (int row = 5; row < 18; ++row) {
    std::string doc = ScreenText(row, 12, 14);
    while (!doc.empty() && doc.back() == ' ') doc.pop_back();
    if (!doc.empty()) docs.push_back(doc);
  }
  return docs;
}

void JournalBrowserTest::SnapDocs(std::vector<std::string>& into) {
  term.Action([&into] { into = ShownDocs(); });
}

void JournalBrowserTest::Snap(std::string& into) {
  term.Action([&into] { into = WholeScreen(); });
}

void JournalBrowserTest::SnapCurrentRow(int& row) {
  term.Action([&row] { row = CurrentRow(); });
}

void JournalBrowserTest::Answer(bool yes, std::string& seen) {
  Snap(seen);
  // The question opens on No.
  if (yes) term.Key(keys::kLeft);
  term.Key(keys::kEnter);
}

int JournalBrowserTest::CurrentRow() {
  // AttrAt takes the column first, while ScreenText takes the row first.
  for (int i = 0; i < 13; ++i)
    if (AttrAt(40, 5 + i) == 0x2F) return i;
  return -1;
}

}  // namespace debitor::test
