/*
 * Builds the journal tests' fixed-width records and file images, and scripts the terminal so that
 * a message is captured before Enter closes it.
 */
#include "journal_screen_fixture.h"

#include "common/cp866.h"

namespace debitor::test {

std::string JField(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  // Resized after the conversion, so the width counts CP866 bytes, one per letter, not UTF-8 ones.
  s.resize(width, ' ');
  return s;
}

std::string JRecord(std::string_view date, std::string_view doc, std::string_view customer, std::string_view item,
                    std::string_view amount) {
  return JField(date, 8) + JField(doc, 15) + JField(customer, 15) + JField(item, 15) + JField(amount, 17);
}

std::string Join(const std::vector<std::string>& parts) {
  std::string all;
  for (const auto& p : parts) all += p;
  return all;
}

std::string WholeScreen() {
  std::string all;
  for (int row = 0; row < 25; ++row) all += ScreenText(row) + "\n";
  return all;
}

void ExpectMessage(HeadlessTerminal& term, std::string& seen) {
  // `seen` is held by reference and must live until the step runs; text is appended, not replaced.
  term.Action([&seen] { seen += WholeScreen(); });
  term.Key(keys::kEnter);
}

}  // namespace debitor::test
