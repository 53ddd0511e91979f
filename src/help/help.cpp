/*
 * Rewrites the help file from the built-in table each time help is asked for, then opens it in the
 * viewer. The lines go out through the shared report handle, which is closed before the viewer
 * starts, whether or not they were all written. A failed create or write ends in one error message
 * instead of the viewer.
 */
#include "help/help.h"

#include <string>
#include <vector>

#include "common/cp866.h"
#include "common/pstring.h"
#include "common/strings.h"
#include "dialogs/message_box.h"
#include "files/file_services.h"
#include "help/help_text.h"
#include "output/viewer.h"

namespace debitor {

namespace {

constexpr const char* kHelpFile = "SELLSMEN.HLP";

// The help texts in CP866, converted once.
const std::vector<std::string>& HelpTexts() {
  static const std::vector<std::string> kTexts = [] {
    std::vector<std::string> texts;
    texts.reserve(kHelpLineCount);
    for (const HelpEntry& e : kHelpEntries) texts.push_back(Cp(e.Text));
    return texts;
  }();
  return kTexts;
}

// Writes the whole help file on ReportHandle(); false when a line fails.
bool WriteHelpLines() {
  const auto& texts = HelpTexts();
  PString line;
  for (int k = 0; k < kHelpLineCount; ++k) {
    FillBytes(line.Data(), kHelpLineWidth, ' ');
    const std::string& text = texts[static_cast<size_t>(k)];
    size_t indent = kHelpEntries[k].Indent;
    // An indent at or past the width leaves no room, so the unsigned subtraction cannot wrap; an
    // indent of 70 leaves 8 characters and a longer text is cut there.
    size_t room = indent < kHelpLineWidth ? kHelpLineWidth - indent : 0;
    size_t n = text.size() < room ? text.size() : room;
    CopyBytes(text.data(), line.Data() + indent, static_cast<uint16_t>(n));
    SetLength(line, kHelpLineWidth);
    AppendCrLf(line);
    if (!FileWrite(ReportHandle(), kHelpLineWidth + 2, line.Data())) return false;
  }
  return true;
}

}  // namespace

void ShowHelp() {
  if (FileCreateOutput(ReportHandle(), kHelpFile)) {
    bool written = WriteHelpLines();
    FileClose(ReportHandle());
    if (written) {
      ViewTextFile(kHelpFile, kHelpFile);
      return;
    }
  }
  ShowMessage(Cp("Ошибка чтения/записи на диск !"));
}

}  // namespace debitor
