#include "dictionaries/dictionary_printout.h"

#include <string>
#include <string_view>

#include "common/cp866.h"
#include "console/input.h"
#include "dialogs/message_box.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "console/clock.h"
#include "output/report_line.h"
#include "output/viewer.h"

namespace debitor {

namespace {

constexpr uint8_t kCornerTopLeft = 0xDA, kCornerTopRight = 0xBF;
constexpr uint8_t kCornerBottomLeft = 0xC0, kCornerBottomRight = 0xD9;
constexpr uint8_t kTeeLeft = 0xC3, kTeeRight = 0xB4;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;

// One line of the printout: width characters, then CR LF.
class Line {
 public:
  explicit Line(int width) : width_(width) { Fill(' '); }
  void Fill(uint8_t ch) { bytes_.assign(static_cast<size_t>(width_), static_cast<char>(ch)); }
  // A rule or a box row: first, width - 2 times middle, last.
  void Rule(uint8_t first, uint8_t middle, uint8_t last) {
    Fill(middle);
    bytes_.front() = static_cast<char>(first);
    bytes_.back() = static_cast<char>(last);
  }
  // Writes text from the 1-based position on; characters that would fall
  // before position 1 or after the last position are dropped.
  void Place(std::string_view text, int position) {
    for (size_t i = 0; i < text.size(); ++i) {
      long at = position - 1 + static_cast<long>(i);
      if (at >= 0 && at < width_) bytes_[static_cast<size_t>(at)] = text[i];
    }
  }
  // The line with its CR LF, as written.
  std::string Bytes() const { return bytes_ + "\r\n"; }

 private:
  int width_;
  std::string bytes_;
};

}  // namespace

bool MakeDictionaryPrintout(const DictionaryDescriptor& d, const CalendarDate& today, const PrintoutEntries& entries,
                            const PrintoutPut& put) {
  const int width = d.EntrySize + 2;
  Line line(width);
  auto out = [&](const Line& l) {
    std::string bytes = l.Bytes();
    return put(bytes);
  };
  line.Place(d.Title, d.TitleCol - d.ListCol + 2);
  if (!out(line)) return false;

  line.Fill(' ');
  line.Place(Cp("Распечатка за"), 3);
  if (!out(line)) return false;

  char date[10];
  FormatDate(static_cast<uint16_t>(today.Year - 1900), static_cast<uint16_t>(today.Month),
             static_cast<uint16_t>(today.Day), date);
  line.Fill(' ');
  line.Place(std::string_view(date, sizeof date), 5);
  if (!out(line)) return false;

  line.Rule(kCornerTopLeft, kHorizontal, kCornerTopRight);
  if (!out(line)) return false;
  line.Rule(kVertical, ' ', kVertical);
  line.Place(d.Caption1, d.Caption1Col - d.ListCol + 1);
  if (!out(line)) return false;
  line.Rule(kVertical, ' ', kVertical);
  line.Place(d.Caption2, d.Caption2Col - d.ListCol + 1);
  if (!out(line)) return false;
  line.Rule(kTeeLeft, kHorizontal, kTeeRight);
  if (!out(line)) return false;

  const bool listed = entries([&](const uint8_t* entry) {
    line.Rule(kVertical, ' ', kVertical);
    line.Place(std::string_view(reinterpret_cast<const char*>(entry), d.EntrySize), 2);
    return out(line);
  });
  if (!listed) return false;
  line.Rule(kCornerBottomLeft, kHorizontal, kCornerBottomRight);
  return out(line);
}

namespace {

// The whole printout of the open dictionary into ReportHandle(); false at the
// first failure.
bool WriteAll(DictionaryFile& dict) {
  return MakeDictionaryPrintout(
      *dict.Descriptor, Today(),
      [&](const std::function<bool(const uint8_t*)>& take) {
        for (int32_t i = 0; i < dict.EntryCount; ++i)
          if (!ReadDictionaryEntry(dict, i) || !take(dict.ReadEntry.data())) return false;
        return true;
      },
      [](std::string_view bytes) {
        return FileWrite(ReportHandle(), static_cast<uint16_t>(bytes.size()), bytes.data());
      });
}

}  // namespace

void PrintDictionary(DictionaryFile& dict) {
  static const std::string kFailed = Cp("Ошибка чтения/записи");
  // REPORT.TXT must be a file of its own: cutting it through a link to a
  // book would empty that book (the dictionary being printed among them).
  if (!FileCreateOutput(ReportHandle(), kPrintoutFile)) {
    ShowMessage(kFailed);
    return;
  }
  bool written = WriteAll(dict);
  // A printout that stopped half way is of no use, and on a full disk it
  // would keep the last free bytes from the books' own free-space checks.
  if (!written) FileTruncate(ReportHandle(), 0);
  FileClose(ReportHandle());
  if (!written) {
    ShowMessage(kFailed);
    return;
  }
  ViewTextFile(kPrintoutFile, dict.Descriptor->Title);
}

}  // namespace debitor
