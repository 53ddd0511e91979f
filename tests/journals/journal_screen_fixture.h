// Records, screens and messages for the tests of the journal browser, its
// mask and its listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/machine.h"

namespace debitor::test {

// A CP866 field of the given width, blank-padded (cut when longer).
std::string JField(std::string_view utf8, size_t width);
// One 70-byte journal record.
std::string JRecord(std::string_view date, std::string_view doc, std::string_view customer, std::string_view item,
                    std::string_view amount);
std::string Join(const std::vector<std::string>& parts);

// The whole screen as UTF-8, one line per row.
std::string WholeScreen();

// Scripts a wait at which the screen is kept in `seen`, then Enter (closing a message).
void ExpectMessage(HeadlessTerminal& term, std::string& seen);

}  // namespace debitor::test
