// The journal browser: the full-screen window in which the operator keeps one
// journal (list, scroll bar, count line, column headings, the status box of
// the mask and seven buttons), over the journal storage.
#pragma once

#include <cstdint>

#include "journals/journal_record.h"

namespace debitor {

// Runs the browser until the operator leaves it; the screen is as before.
void RunJournal(const JournalDescriptor& journal);

}  // namespace debitor
