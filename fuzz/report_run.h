// What the report targets share around the report itself: the machine made
// fresh, the messages the report shows read off the screen, and the books it
// only reads found as they were placed.
#pragma once

#include <string>

#include "books.h"
#include "support/headless.h"

namespace debitor::fuzz {

// Clears the screen, the input, the file faults and the mouse, and scripts
// `count` messages: each is read off the screen into `messages` (UTF-8) when
// it shows, then closed with Enter.  `messages` must outlive the run.
void PrepareReportRun(HeadlessMachine& machine, std::string& messages, int count);

// The journals and the dictionary that stand as files hold what was placed.
void CheckBooksUnchanged(Presence salesAt, const std::string& sales, Presence paymentsAt, const std::string& payments,
                         Presence dictionaryAt, const std::string& dictionary);

}  // namespace debitor::fuzz
