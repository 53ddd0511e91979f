/*
 * Turns fuzz input into journals and dictionaries, then puts them on disk. A leading byte usually
 * picks by range between a table entry and raw bytes, so the same input always builds the same
 * books. Fields are brought to fixed widths and joined without separators, so a record's layout
 * rests on those widths alone.
 */
#include "books.h"

#include <filesystem>

#include "common/cp866.h"

namespace debitor::fuzz {

namespace {

// Cuts as well as fills: text longer than the width loses its tail, so a field cannot shift the
// ones after it.
std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::vector<std::string> MakeNames(Input& input, size_t maxCount) {
  static const char* const kNames[] = {"Альфа", "альфа", "АЛЬФА", "Бета", "Гамма", "Alpha", "alpha",
                                       "Ёлка", "Яблоко", "Мир", "Мира", " Пробел", "Z", ""};
  std::vector<std::string> names;
  size_t count = input.Below(static_cast<uint32_t>(maxCount + 1));
  for (size_t i = 0; i < count; ++i) {
    uint8_t how = input.Byte();
    // The same name may be drawn more than once, so a dictionary can hold duplicates.
    if (how < 200) {
      names.push_back(Pad(Cp(kNames[how % (sizeof kNames / sizeof kNames[0])]), 15));
    } else {
      std::string raw = input.Bytes(15);
      names.push_back(Pad(raw, 15));
    }
  }
  return names;
}

std::string DictionaryBytes(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& n : names) bytes += n;
  return bytes;
}

std::string DateText(Input& input) {
  static const char* const kDates[] = {"01.01.98", "05.03.98", "31.12.98", "01.01.00", "31.12.99", "29.02.00",
                                       "31.02.98", "99.99.99", "        ", "  .  .  ", "00.00.00", "31.12.89",
                                       "01.01.90", "1.1.98  ", "15.06.26", "\xff\xff\xff\xff\xff\xff\xff\xff"};
  uint8_t how = input.Byte();
  // Copies exactly 8 bytes, so a table entry must not be shorter than that.
  if (how < 224) return std::string(kDates[how % (sizeof kDates / sizeof kDates[0])], 8);
  return Pad(input.Bytes(8), 8);
}

std::string AmountText(Input& input) {
  static const char* const kAmounts[] = {"1250.00", "0.01", "100.00", "-5.00", "1e308", "-1e308", "nan",
                                         "inf", "12,50", "", "0.005", "99999999999999.99", "1.7976931348623157e308",
                                         "abc", "12.50 34", "4.9e-324"};
  uint8_t how = input.Byte();
  if (how < 224) return Pad(kAmounts[how % (sizeof kAmounts / sizeof kAmounts[0])], 17);
  return Pad(input.Bytes(17), 17);
}

std::string NameField(Input& input, const std::vector<std::string>& names) {
  uint8_t how = input.Byte();
  // With 12 names, a byte of 100 picks index 4; the empty check comes first because the remainder
  // needs a nonzero size.
  if (!names.empty() && how < 192) return names[how % names.size()];
  if (how < 240) return Pad(Cp("Чужой"), 15);
  return Pad(input.Bytes(15), 15);
}

std::string JournalBytes(Input& input, const std::vector<std::string>& names, size_t maxRecords) {
  uint8_t how = input.Byte();
  if (how >= 240) return input.Bytes(maxRecords * 70);
  std::string bytes;
  size_t count = input.Below(static_cast<uint32_t>(maxRecords + 1));
  for (size_t i = 0; i < count; ++i) {
    // Separate statements fix the order in which fields consume input; operands of one sum could
    // be evaluated in any order.
    std::string date = DateText(input);
    std::string doc = Pad(input.Bytes(4), 15);
    std::string customer = NameField(input, names);
    std::string item = Pad(Cp("Товар"), 15);
    bytes += date + doc + customer + item + AmountText(input);
  }
  // Here the byte is below 240, so 30 of its 240 values ask for a fragment, one byte short of a
  // 70-byte record.
  if (how % 8 == 7) bytes += input.Bytes(69);  // a trailing fragment
  return bytes;
}

Presence ChoosePresence(Input& input) {
  uint8_t how = input.Byte();
  if (how >= 248) return Presence::Directory;
  if (how >= 232) return Presence::Missing;
  return Presence::File;
}

// Missing does nothing, so a file already there under that name would stay; callers clear the
// directory first.
void Place(const std::string& name, Presence presence, const std::string& bytes) {
  if (presence == Presence::File) WriteFile(name, bytes);
  if (presence == Presence::Directory) std::filesystem::create_directory(name);
}

}  // namespace debitor::fuzz
