// The journal browser run headless over real files: the scripted keys that
// fill the entry form and the mask form, the pick list standing in for the
// dictionary window, and what the screen showed at chosen moments.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "dictionaries/dictionary_descriptor.h"
#include "journal_screen_fixture.h"
#include "journals/journal_record.h"
#include "support/machine.h"

namespace debitor::test {

class JournalBrowserTest : public MachineTest {
 protected:
  JournalBrowserTest();
  ~JournalBrowserTest() override;

  // The journal file's records, 70 bytes each.
  void WriteJournal(const std::vector<std::string>& records, const char* file = "SELL1.BAS");
  std::vector<std::string> JournalRecords(const char* file = "SELL1.BAS");

  // Records dated 01.03.98, 02.03.98, ... (up to 28.03.98, then again) with documents N0, N1, ...
  static std::vector<std::string> Dated(int count);

  // The keys that fill the entry form from its first field and press its
  // first button; an empty customer or item leaves that field as it is, a
  // given one is picked with F4.  Fields given as nullptr are passed with Enter.
  void FillEntry(const char* date, const char* doc, const char* customer, const char* item, const char* amount);
  // The keys that fill the mask form from its first field up to the last
  // given one (nullptr passes a field with Enter) and press " Установ маски ".
  void FillMask(const char* from, const char* to, const char* customer, const char* item, const char* amountFrom,
                const char* amountTo);

  // The document numbers the list rows show now, top to bottom.
  static std::vector<std::string> ShownDocs();
  // At this point of the script: the document numbers shown.
  void SnapDocs(std::vector<std::string>& into);

  // At this point of the script: the screen kept.
  void Snap(std::string& into);
  // At this point: the list row (0..12) drawn as current, -1 when none.
  void SnapCurrentRow(int& row);
  // A message at this point of the script, closed with Enter.
  void Message(std::string& seen) { ExpectMessage(term, seen); }
  // The yes/no question: Yes is Left then Enter, No is Enter.
  void Answer(bool yes, std::string& seen);

  // The list row shown as current on the screen now, -1 when none.
  static int CurrentRow();

  std::deque<std::string> pickWords;  // what the pick list chooses, in turn
  std::vector<const DictionaryDescriptor*> picked;
};

}  // namespace debitor::test
