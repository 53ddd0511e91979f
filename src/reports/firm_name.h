// Our firm's name, as the reconciliation statement signs it: one line of
// CP866 text in FIRM.CFG of the data directory, a settings file of its own
// (not one of the books).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace debitor {

inline constexpr const char* kFirmFile = "FIRM.CFG";
// The longest name kept (CP866 characters).
constexpr size_t kFirmNameWidth = 40;

// The name FIRM.CFG of the current directory holds: its first line, blanks
// at both ends cut, at most kFirmNameWidth characters; nothing when the file
// is missing, unreadable or holds no name.
std::optional<std::string> ReadFirmName();
// Writes the name (CP866, cut as above) as FIRM.CFG's one line, CR LF: the
// new file is written and synced aside, then renamed over the old one, so a
// failure leaves the old name.  False when the name is empty or the write
// failed (also when the new name could not be made durable: the file may
// hold the new name then, whole).
bool WriteFirmName(std::string_view cp866);
// Removes the file a write cut off by a crash left beside FIRM.CFG (the
// program's start does).
void RemoveFirmNameLeftover();
// The name cut as ReadFirmName cuts it.
std::string CleanFirmName(std::string_view cp866);

}  // namespace debitor
