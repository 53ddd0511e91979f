// The journal browser: the full-screen window in which the operator keeps one
// journal (list, scroll bar, count line, column headings, the status box of
// the mask and seven buttons), over the journal storage.
#pragma once

#include <cstdint>

#include "dialogs/list_window.h"
#include "journals/journal_record.h"

namespace debitor {

// The seven buttons' actions; the exit button's is kListExit.
enum JournalActionCode : uint8_t {
  kJournalMask = 1,
  kJournalDelete = 2,
  kJournalDuplicate = 3,
  kJournalEdit = 4,
  kJournalAdd = 5,
  kJournalPrint = 6,
};

// Runs the browser until the operator leaves it; the screen is as before.
void RunJournal(const JournalDescriptor& journal);

// The action of the last InputEvent in the browser whose list was last drawn
// as `view`: keys and presses as MapListEvent gives them, over the seven buttons.
uint8_t MapJournalEvent(const ListWindowView& view, uint8_t& currentButton, ListPosition& position);

}  // namespace debitor
