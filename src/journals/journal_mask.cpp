/*
 * Turns the fixed-width texts of the mask form into a record filter and draws the same texts in
 * the status box. Both functions walk the descriptor's mask fields by 1-based number and find each
 * text through MaskFieldOffset. BuildMask compares the two ends of a range only after the walk,
 * once both are known.
 */
#include "journals/journal_mask.h"

#include "common/convert.h"
#include "common/cp866.h"
#include "common/pstring.h"
#include "common/strings.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "dialogs/message_box.h"

namespace debitor {

namespace {

// Keeps the background half of the attribute and sets the foreground to 0x0E, so 0x8F becomes
// 0x8E.
uint8_t Highlight(uint8_t attr) { return static_cast<uint8_t>((attr & 0xF0) | 0x0E); }

}  // namespace

bool BuildMask(const JournalDescriptor& j, const uint8_t* values, MaskFilter& filter) {
  filter = MaskFilter{};
  int dates = 0, amounts = 0;
  bool any = false;
  for (int i = 1; i <= j.MaskFieldCount && i <= kJournalMaxMaskFields; ++i) {
    const int f = j.MaskFields[static_cast<size_t>(i - 1)].RecordField;
    // Such an entry has width 0 in the mask values too, so skipping it leaves the later offsets
    // right.
    if (f < 1 || f > j.FieldCount) continue;
    const int width = j.MaskFieldWidth(i);
    const uint8_t* v = values + j.MaskFieldOffset(i);
    switch (j.Field(f).Kind) {
      case KindText:
      case KindDictionary:
        if (v[0] != ' ' && filter.TextCount < kJournalMaxMaskFields) {
          MaskTextCondition& c = filter.TextConditions[static_cast<size_t>(filter.TextCount++)];
          c.Field = static_cast<uint8_t>(f);
          c.Width = static_cast<uint8_t>(width);
          CopyBytes(v, c.Value.data(), static_cast<uint16_t>(width));
          any = true;
        }
        break;
      case KindDate: {
        // The first date field is the lower bound, the second the upper. Counting comes before the
        // validity check, so a blank first date and a filled second one set only DateTo.
        const bool lower = dates++ == 0;
        if (dates > 2) break;
        const std::optional<BookDate> valid = ValidDate(v);
        if (!valid) break;
        MaskDate d{valid->Year, valid->Month, valid->Day};
        if (lower) filter.DateFromGiven = true, filter.DateFrom = d;
        else filter.DateToGiven = true, filter.DateTo = d;
        any = true;
        break;
      }
      case KindAmount: {
        const bool lower = amounts++ == 0;
        if (amounts > 2) break;
        const ParsedAmount parsed = CheckAmount(v, static_cast<uint8_t>(width));
        if (parsed.Status != 0) break;
        const double a = parsed.Value;
        if (lower) filter.AmountFromGiven = true, filter.AmountFrom = a;
        else filter.AmountToGiven = true, filter.AmountTo = a;
        any = true;
        break;
      }
      default:
        break;
    }
  }
  // Set before the range checks: after a false return the filter still holds the rejected bounds
  // and must not be applied.
  filter.InForce = any;
  // CompareDates is true when the first date is not later than the second, so a period of one day
  // passes.
  if (filter.DateFromGiven && filter.DateToGiven &&
      !CompareDates(filter.DateFrom.Year, filter.DateFrom.Month, filter.DateFrom.Day, filter.DateTo.Year,
                    filter.DateTo.Month, filter.DateTo.Day)) {
    ShowMessage(Cp("Неверный период !"));
    return false;
  }
  if (filter.AmountFromGiven && filter.AmountToGiven && filter.AmountTo < filter.AmountFrom) {
    ShowMessage(Cp("Неверный диапазон сумм !"));
    return false;
  }
  return true;
}

void DrawMaskStatus(const JournalDescriptor& j, const uint8_t* values) {
  if (j.MaskEnabled != 1) return;
  DrawFrame(j.StatusAttr, j.StatusX1, static_cast<uint16_t>(j.StatusY1 - 1), j.StatusX2, j.StatusY2);
  WriteText(j.StatusAttr, static_cast<uint16_t>(j.StatusX1 + 1), static_cast<uint16_t>(j.StatusY1 - 1), Cp(" Показано "));
  // The title starts with a blank at StatusX1 + 1, so its first letter is one column further.
  SetCellAttribute(static_cast<uint16_t>(j.StatusX1 + 2), static_cast<uint16_t>(j.StatusY1 - 1), Highlight(j.StatusAttr));
  static const std::string all = Cp("все");
  for (int i = 1; i <= j.MaskFieldCount && i <= kJournalMaxMaskFields; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    const uint8_t* v = values + j.MaskFieldOffset(i);
    // A copy, because the value is written into it while the descriptor's slot must stay blank.
    PString label(j.MaskFields[k].StatusLabel);
    if (v[0] == ' ') PutAfterColon(label, all.data(), static_cast<uint16_t>(all.size()));
    else PutAfterColon(label, v, static_cast<uint16_t>(j.MaskFieldWidth(i)));
    const ScreenPos& at = j.MaskFields[k].StatusLabelPos;
    WriteText(j.StatusAttr, at.col, at.row, label.View());
    SetCellAttribute(at.col, at.row, Highlight(j.StatusAttr));
  }
}

}  // namespace debitor
