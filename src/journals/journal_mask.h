// The journal mask: the mask values the operator types in the mask form, the
// filter built from them, and the status box " Показано " that shows the
// mask in force.
#pragma once

#include <array>
#include <cstdint>

#include "journals/journal_record.h"

namespace debitor {

// The mask values: the mask fields' texts one after another, each as wide as
// the record field it tests.  All blanks means no mask.
constexpr int kMaskStoreSize = 560;
using MaskValues = std::array<uint8_t, kMaskStoreSize>;

struct MaskDate {
  uint16_t Year = 0;  // counted from 1900
  uint16_t Month = 0;
  uint16_t Day = 0;
};

struct MaskTextCondition {
  uint8_t Field = 0;  // record field, 1-based
  uint8_t Width = 0;
  std::array<uint8_t, 255> Value{};
};

struct MaskFilter {
  bool InForce = false;
  bool DateFromGiven = false;
  MaskDate DateFrom;
  bool DateToGiven = false;
  MaskDate DateTo;
  bool AmountFromGiven = false;
  double AmountFrom = 0;
  bool AmountToGiven = false;
  double AmountTo = 0;
  int TextCount = 0;
  std::array<MaskTextCondition, kJournalMaxMaskFields> TextConditions{};
};

// Turns the mask values into a filter.  An empty or invalid date and an
// amount that is not a number leave their bound unset.  False, after
// "Неверный период !" or "Неверный диапазон сумм !", when a range runs
// backwards.
bool BuildMask(const JournalDescriptor& journal, const uint8_t* values, MaskFilter& filter);

// The status box: its frame and title, and each mask field's status label
// with the value in force after its colon, or "все" when it is blank.
// Only for a journal with a mask form.
void DrawMaskStatus(const JournalDescriptor& journal, const uint8_t* values);

}  // namespace debitor
