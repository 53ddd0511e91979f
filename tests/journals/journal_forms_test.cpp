// The two journals' descriptors and the entry and mask forms built from them.
#include <gtest/gtest.h>

#include <cstring>

#include "common/cp866.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "dictionaries/dictionary_descriptor.h"
#include "journal_screen_fixture.h"
#include "journals/journal_forms.h"
#include "journals/journal_list.h"
#include "journals/journal_record.h"

namespace debitor::test {
namespace {

struct Pos {
  int col, row;
};

// gtest reports a failure here at the helper's own lines, whichever caller made the check, so the
// item's kind and index go into the message to tell them apart. Column and row are checked
// separately, so a wrong column doesn't hide a wrong row.
void ExpectAt(const ScreenPos& at, Pos want, const char* what, int i) {
  EXPECT_EQ(at.col, want.col) << what << ' ' << i;
  EXPECT_EQ(at.row, want.row) << what << ' ' << i;
}

TEST(JournalDescriptors, DerivedValuesAndTheListGeometry) {
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    EXPECT_EQ(j->RecordSize(), kJournalRecordSize);
    EXPECT_EQ(j->LineWidth(), 75);
    EXPECT_EQ(j->MaskValuesSize(), 80);
    // Mask fields are numbered from 1 and packed without gaps, each offset being the sum of the
    // widths before it: field 4 starts at 8 + 8 + 15 = 31, and the last ends at 63 + 17 = 80, the
    // MaskValuesSize checked above. Changing one width moves every later offset and the total.
    const int maskOffsets[] = {0, 8, 16, 31, 46, 63};
    const int maskWidths[] = {8, 8, 15, 15, 17, 17};
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(j->MaskFieldOffset(i), maskOffsets[i - 1]) << i;
      EXPECT_EQ(j->MaskFieldWidth(i), maskWidths[i - 1]) << i;
    }
    ListWindowView v = JournalListView(*j);
    EXPECT_EQ(v.ScrollCol, 78);
    EXPECT_EQ(v.ScrollTop, 5);
    EXPECT_EQ(v.ScrollBottom, 17);
    // The 80 bytes of mask values have to fit in the space of eight JournalRecord objects.
    EXPECT_LE(j->MaskValuesSize(), static_cast<int>(sizeof(JournalRecord)) * 8);
  }
}

TEST(JournalDescriptors, StatusLabelsHoldTheirSlots) {
  const char* common[] = {"Даты от:", "До:", "Покупатели:", nullptr, "Суммы от:", "До:"};
  // Each length covers the caption plus room for the value. At one byte per character, as in
  // CP866, "Даты от:" takes 8 of its 18 bytes and leaves 10 for an 8-character date; "Суммы от:"
  // takes 9 of 28 and leaves 19 for a 17-character amount.
  const size_t lengths[] = {18, 13, 27, 0, 28, 23};
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    for (size_t i = 0; i < 6; ++i) {
      // The fourth label differs between the journals, so its null caption and zero length are
      // placeholders that must be skipped before use. Both full texts are compared after the loop,
      // each with 16 blanks for a 15-character value.
      if (!common[i]) continue;
      EXPECT_EQ(j->MaskFields[i].StatusLabel.size(), lengths[i]) << i;
      // With a start position of 0, rfind can match only at the very beginning, which makes this a
      // "starts with" test that ignores the padding.
      EXPECT_EQ(j->MaskFields[i].StatusLabel.rfind(Cp(common[i]), 0), 0u) << i;
    }
  }
  EXPECT_EQ(U(SalesJournal().MaskFields[3].StatusLabel), "Товары:" + std::string(16, ' '));
  EXPECT_EQ(U(PaymentsJournal().MaskFields[3].StatusLabel), "Форма оплаты:" + std::string(16, ' '));
}

TEST(JournalDescriptors, ColumnCaptionsOfEachJournal) {
  struct Caption {
    const char* first;
    Pos firstAt;
    const char* second;
    Pos secondAt;
  };
  // Captions take two lines, on rows 3 and 4. The comparison is exact, so the single space of an
  // unused second line is distinct from the empty string expected under "Сумма".
  const Caption common[] = {{"Дата", {6, 3}, " ", {6, 4}},
                            {"Номер", {16, 3}, "документа", {14, 4}},
                            {"Покупатель", {30, 3}, " ", {30, 4}},
                            {nullptr, {}, nullptr, {}},
                            {"Сумма", {64, 3}, "", {64, 4}}};
  const Caption sales4{"Товар", {47, 3}, "(Услуга)", {46, 4}};
  const Caption payments4{"Форма", {47, 3}, "оплаты", {47, 4}};
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    for (int k = 0; k < 5; ++k) {
      // Column index 3 is the one that depends on the journal, so the null row in common is never
      // read. The journal is recognised by address, which relies on SalesJournal() returning the
      // same object on every call.
      const Caption& c = k == 3 ? (j == &SalesJournal() ? sales4 : payments4) : common[k];
      EXPECT_EQ(U(j->Fields[k].Caption[0]), c.first) << k;
      EXPECT_EQ(U(j->Fields[k].Caption[1]), c.second) << k;
      ExpectAt(j->Fields[k].CaptionPos[0], c.firstAt, "caption", k);
      ExpectAt(j->Fields[k].CaptionPos[1], c.secondAt, "caption", k);
    }
  }
}

TEST(JournalForms, EntryFormOfEachJournal) {
  uint8_t record[70];
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    const bool sales = j == &SalesJournal();
    FormDescriptor f = BuildEntryForm(*j, record);
    EXPECT_TRUE(f.Title.empty());
    EXPECT_EQ(f.TitleCol, 32);
    EXPECT_EQ(f.TitleRow, 6);
    EXPECT_EQ(f.WinX1, 10);
    EXPECT_EQ(f.WinY1, 5);
    EXPECT_EQ(f.WinX2, 70);
    EXPECT_EQ(f.WinY2, 21);
    EXPECT_EQ(f.WinAttr, 0x31);
    EXPECT_EQ(f.FrameAttr, 0x99);
    EXPECT_EQ(f.ButtonAttr, 0x1F);
    EXPECT_EQ(f.ButtonSelAttr, 0x4F);
    EXPECT_EQ(f.StartField, 1);
    EXPECT_EQ(f.DataBuffer, record);
    // ASSERT rather than EXPECT: a wrong count ends the test before the loop indexes buttons that
    // may not be there. The field count below is guarded the same way.
    ASSERT_EQ(f.ButtonCount, 3);
    const char* captions[] = {"  Ввод данных  ", " Очистить поля ", "     Выход     "};
    const Pos buttons[] = {{13, 19}, {33, 19}, {53, 19}};
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(U(f.ButtonCaptions[b]), captions[b]);
      ExpectAt(f.ButtonPos[b], buttons[b], "button", b);
    }
    ASSERT_EQ(f.FieldCount, 5);
    const char* labels[] = {"Дата:", "Номер документа:", "Покупатель:", sales ? "Товар(Услуга):" : "Форма оплаты:",
                            "Сумма:"};
    const FieldKind kinds[] = {KindDate, KindText, KindDictionary, KindDictionary, KindAmount};
    const int widths[] = {8, 15, 15, 15, 17};
    const DictionaryDescriptor* dicts[] = {nullptr, nullptr, &CustomersDictionary(),
                                           sales ? &GoodsDictionary() : &PaymentFormsDictionary(), nullptr};
    for (int i = 0; i < 5; ++i) {
      // Fields sit on every second row, 8 to 16 for the five of them, which leaves the button row
      // 19 free.
      const uint8_t row = static_cast<uint8_t>(8 + 2 * i);
      EXPECT_EQ(U(f.Fields[i].Label), labels[i]);
      ExpectAt(f.Fields[i].LabelPos, {15, row}, "label", i);
      ExpectAt(f.Fields[i].Pos, {35, row}, "field", i);
      EXPECT_EQ(f.Fields[i].Kind, kinds[i]) << i;
      EXPECT_EQ(f.Fields[i].Width, widths[i]) << i;
      // Dictionaries are compared by address, so the field must refer to the shared dictionary
      // object itself; an equal copy would fail.
      EXPECT_EQ(f.Fields[i].Dictionary, dicts[i]) << i;
    }
    // The fields lie over the record exactly as its fields do.
    EXPECT_EQ(FieldData(f, 5) - record, kAmountOffset);
  }
}

TEST(JournalForms, MaskFormOfEachJournal) {
  uint8_t values[80];
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    const bool sales = j == &SalesJournal();
    FormDescriptor f = BuildMaskForm(*j, values);
    EXPECT_EQ(U(f.Title), "Выберите значения полей для просмотра");
    EXPECT_EQ(f.TitleCol, 24);
    EXPECT_EQ(f.TitleRow, 5);
    EXPECT_EQ(f.WinX1, 10);
    EXPECT_EQ(f.WinY1, 4);
    EXPECT_EQ(f.WinX2, 70);
    EXPECT_EQ(f.WinY2, 21);
    EXPECT_EQ(f.WinAttr, 0x31);
    EXPECT_EQ(f.FrameAttr, 0x99);
    EXPECT_EQ(f.ButtonAttr, 0x1F);
    EXPECT_EQ(f.ButtonSelAttr, 0x4F);
    EXPECT_EQ(f.DataBuffer, values);
    ASSERT_EQ(f.ButtonCount, 3);
    const char* captions[] = {" Установ маски ", " Очистить поля ", "     Выход     "};
    const Pos buttons[] = {{13, 19}, {33, 19}, {53, 19}};
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(U(f.ButtonCaptions[b]), captions[b]);
      ExpectAt(f.ButtonPos[b], buttons[b], "button", b);
    }
    ASSERT_EQ(f.FieldCount, 6);
    const char* labels[] = {"Даты от:", "До:", "Покупатель:", sales ? "Товар(Услуга):" : "Форма оплаты:",
                            "Суммы от:", "До:"};
    // The amount bounds may be left empty: no bound.
    const FieldKind kinds[] = {KindDate,       KindDate,           KindDictionary,
                               KindDictionary, KindOptionalAmount, KindOptionalAmount};
    const int widths[] = {8, 8, 15, 15, 17, 17};
    const DictionaryDescriptor* dicts[] = {nullptr, nullptr, &CustomersDictionary(),
                                           sales ? &GoodsDictionary() : &PaymentFormsDictionary(), nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
      // Six fields start one row higher than in the entry form, on rows 7 to 17, and so keep clear
      // of the same button row 19.
      const uint8_t row = static_cast<uint8_t>(7 + 2 * i);
      EXPECT_EQ(U(f.Fields[i].Label), labels[i]);
      ExpectAt(f.Fields[i].LabelPos, {15, row}, "label", i);
      ExpectAt(f.Fields[i].Pos, {32, row}, "field", i);
      EXPECT_EQ(f.Fields[i].Kind, kinds[i]) << i;
      EXPECT_EQ(f.Fields[i].Width, widths[i]) << i;
      EXPECT_EQ(f.Fields[i].Dictionary, dicts[i]) << i;
    }
    // This is the offset that MaskFieldOffset(6) gives, so the form and the descriptor agree on
    // where the upper amount bound is stored.
    EXPECT_EQ(FieldData(f, 6) - values, 63);
  }
}

// F4 in the fourth field opens that journal's own dictionary, in both forms.
class JournalFormPickList : public MachineTest {
 protected:
  JournalFormPickList() {
    opened = nullptr;
    SetPickList([](const DictionaryDescriptor& d, uint8_t* entry) {
      opened = &d;
      std::memcpy(entry, "Word           ", 15);
      return true;
    });
  }
  ~JournalFormPickList() override { SetPickList(nullptr); }
  // Static because the lambda captures nothing and so has no fixture object to reach.
  static inline const DictionaryDescriptor* opened = nullptr;
};

TEST_F(JournalFormPickList, TheFourthFieldOpensTheJournalsOwnDictionary) {
  for (const JournalDescriptor* j : {&SalesJournal(), &PaymentsJournal()}) {
    for (bool mask : {false, true}) {
      SCOPED_TRACE(std::string(j == &SalesJournal() ? "sales" : "payments") + (mask ? " mask" : " entry"));
      // 80 blanks are enough for either form: the mask values need all 80 and the entry record 70.
      // The form works directly on this buffer, so it has to outlive RunForm.
      std::string buffer(80, ' ');
      auto* data = reinterpret_cast<uint8_t*>(buffer.data());
      FormDescriptor f = mask ? BuildMaskForm(*j, data) : BuildEntryForm(*j, data);
      f.StartField = 4;
      // The fourth field's row follows from each form's layout: 7 + 2 * 3 = 13 in the mask form, 8
      // + 2 * 3 = 14 in the entry form.
      const int row = mask ? 13 : 14;
      std::string label;
      const int width = j == &SalesJournal() ? 14 : 13;
      // The whole script is queued before RunForm starts. The label is read by an action inside
      // it, while the form is on screen, and ahead of the F4 that opens the pick list.
      term.Action([&] { label = ScreenText(row, 15, width); });
      term.Key(keys::kF4);
      term.Key(keys::kEsc);
      term.Key(keys::kEsc);
      // Cleared on every pass, since both forms of a journal expect the same dictionary: a pointer
      // left from the entry form would let the mask form pass without opening anything.
      opened = nullptr;
      RunForm(f);
      EXPECT_EQ(opened, j == &SalesJournal() ? &GoodsDictionary() : &PaymentFormsDictionary());
      EXPECT_EQ(std::string_view(reinterpret_cast<char*>(FieldData(f, 4)), 15), "Word           ");
      EXPECT_EQ(label, j == &SalesJournal() ? "Товар(Услуга):" : "Форма оплаты:");
    }
  }
}

}  // namespace
}  // namespace debitor::test
