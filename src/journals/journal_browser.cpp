// The browser's flow: opening, the refresh step with the first-record
// question, the event loop with its seven actions, and closing.  The storage
// (journal_storage.h) gives results; the browser shows the message a result
// names and ends or goes on.
#include "journals/journal_browser.h"

#include <array>
#include <cstring>
#include <string>

#include "common/cp866.h"
#include "common/strings.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "dialogs/message_box.h"
#include "dictionaries/undo_dialog.h"
#include "journals/journal_forms.h"
#include "journals/journal_list.h"
#include "journals/journal_listing.h"
#include "journals/journal_mask.h"
#include "journals/journal_storage.h"

namespace debitor {

namespace {

const char* const kButtonCaptions[kJournalButtons] = {"  Маска  ", " Удалить ", " Размнож.", " Изменить",
                                                      "Добавить ", "  Печать ", "  Выход  "};

// How a step of the browser ends.
enum class Flow : uint8_t {
  Continue,  // the browser goes on
  Close,     // the browser ends normally: the journal closed, the index emptied and closed
  Ended,     // the storage has closed both files already (a failure): only the screen goes back
};

// What the entry form is run for.
enum class Entry : uint8_t { First, Add, Duplicate, Edit };

// The seven buttons, in their order.
enum Button : uint8_t {
  kMaskButton = 1,
  kDeleteButton = 2,
  kDuplicateButton = 3,
  kEditButton = 4,
  kAddButton = 5,
  kPrintButton = 6,
};

class Browser final : public ListWindowUser {
 public:
  explicit Browser(const JournalDescriptor& j) : j_(j) {
    for (size_t k = 0; k < kJournalButtons; ++k) {
      captions_[k] = Cp(kButtonCaptions[k]);
      captionPtrs_[k] = captions_[k].c_str();
    }
    layout_ = JournalListLayout(j_, captionPtrs_.data());
    reader_ = [this](int32_t n, uint8_t* record) {
      const bool ok = ReadShownRecord(store_, n);
      CopyBytes(store_.ReadRecord.data(), record, static_cast<uint16_t>(store_.RecordSize));
      return ok;
    };
  }

  void Run();

  // The list window's questions.
  int32_t Count() const override { return store_.ShownCount; }
  // A record that cannot be read shows as a blank row; the browser goes on.
  bool RowText(int32_t index, std::string& row) override {
    JournalRowText(j_, reader_, index, row);
    return true;
  }
  void BlankRow(std::string& row) override { JournalBlankRow(j_, row); }
  void ReadCurrent(int32_t index) override {
    shown_ = index < store_.ShownCount;
    onRecord_ = shown_ && ReadShownRecord(store_, index);
  }
  ListStep Pressed(uint8_t button) override;
  // Ctrl+Z the undo; Ctrl+L and Ctrl+R the journal's and the current record's log.
  ListStep OtherKey(uint8_t keyCode, uint16_t) override;

 private:
  void DrawWindow();
  void DrawButtons(int highlighted) const {
    DrawButtonRow(j_.ButtonPos.data(), captionPtrs_.data(), kJournalButtons, j_.ButtonAttr, j_.ButtonSelAttr,
                  highlighted);
  }

  Flow Failed(JournalResult result);
  Flow Refresh();
  Flow RefreshStep();
  Flow EntryLoop(Entry what);
  Flow Delete();
  Flow Undo();
  Flow MaskDialog();
  void ResetMask();
  void BlankWork() { FillBytes(store_.WorkRecord.data(), static_cast<uint16_t>(store_.RecordSize), ' '); }
  // The current record after a refresh: the record the refresh located.
  void TakeLocated() {
    pos_ = ListPosition{};
    if (store_.Located > 0) ScrollListTo(pos_, store_.Located, j_.ListRows);
  }

  const JournalDescriptor& j_;
  std::array<std::string, kJournalButtons> captions_;
  std::array<const char*, kJournalButtons> captionPtrs_{};
  ListLayout layout_;
  ShownRecordReader reader_;
  JournalStorage store_;
  ListPosition pos_;
  uint8_t currentButton_ = 1;
  bool redraw_ = false;  // a step changed the list
  bool shown_ = false;     // the current row shows a record
  bool onRecord_ = false;  // ... and it was read
  Flow flow_ = Flow::Continue;  // how a step that ended the list window ends the browser
  FormDescriptor entryForm_;
  FormDescriptor maskForm_;
  MaskValues maskStore_{};  // the mask values in force
  MaskValues maskWork_{};   // what the mask form edits
};

void Browser::DrawWindow() {
  FillBox(static_cast<uint8_t>(j_.WinAttr >> 4), j_.WinX1, j_.WinY1, j_.WinX2, j_.WinY2);
  DrawFrame(j_.WinAttr, j_.WinX1, static_cast<uint16_t>(j_.WinY1 - 1), j_.WinX2, j_.WinY2);
  WriteText(j_.WinAttr, j_.TitleCol, j_.TitleRow, j_.Title);
  for (size_t k = 0; k < j_.FieldCount && k < kJournalMaxFields; ++k)
    for (size_t line = 0; line < 2; ++line)
      WriteText(j_.WinAttr, j_.Fields[k].CaptionPos[line].col, j_.Fields[k].CaptionPos[line].row,
                j_.Fields[k].Caption[line]);
  DrawButtons(0);
  WriteText(j_.WinAttr, static_cast<uint16_t>(j_.WinX1 + 2), j_.WinY2, UndoKeyLine());
}

// A failed storage step: the files are closed already; the message it names.
Flow Browser::Failed(JournalResult result) {
  ShowMessage(Cp(result == kJournalNoSpace    ? "На диске нет места !"
                 : result == kJournalTooLarge ? "Журнал свыше 4 Гбайт для индекса !"
                                              : "Ошибка чтения/записи"));
  return Flow::Ended;
}

Flow Browser::Refresh() {
  const JournalResult r = RefreshJournal(store_);
  redraw_ = true;
  if (r != kJournalOk) return Failed(r);
  TakeLocated();
  return Flow::Continue;
}

void Browser::ResetMask() {
  maskStore_.fill(' ');
  store_.Mask = MaskFilter{};
  DrawMaskStatus(j_, maskStore_.data());
}

// The entry form until a record is saved or the form is left.  A refused
// record brings the form back with the text as typed (on the refused field).
Flow Browser::EntryLoop(Entry what) {
  static const char* const kTitles[] = {"Добавление записи.", "Добавление записи.", "Размножение записи.",
                                        "Изменение записи."};
  const int32_t edited = pos_.Current();
  entryForm_.Title = Cp(kTitles[static_cast<int>(what)]);
  if (what == Entry::First || what == Entry::Add) BlankWork();
  else store_.WorkRecord = store_.ReadRecord;
  const JournalBuffer original = store_.WorkRecord;
  // The form's check: a refused record brings the form back with the text
  // as typed (on the refused field); otherwise it says what to do.
  Flow left = Flow::Continue;  // when the form is left without a record to save
  bool save = false;
  entryForm_.Check = [&](FormDescriptor& form) -> FormVerdict {
    if (form.Result == kFormClear) {
      BlankWork();
      return {.Reopen = true};
    }
    if (form.Result != kFormSave) {
      // Esc in the first-record form ends the browser; elsewhere nothing is saved.
      if (what == Entry::First && form.Result == kFormEscaped) left = Flow::Close;
      return {};
    }
    // An edit that changed nothing has nothing to save.
    if (what == Entry::Edit && std::memcmp(store_.WorkRecord.data(), original.data(), store_.RecordSize) == 0)
      return {};
    RecordCheckResult check = CheckRecordNotDuplicate(store_);
    if (check.Check == kRecordAccepted) check = CheckRecordComplete(store_);
    switch (check.Check) {
      case kRecordAccepted:
        save = true;
        return {};
      case kRecordDuplicate:
        ShowMessage(Cp("Эта запись уже внесена !"));
        return {.Reopen = true};
      case kRecordBlankField:
        ShowMessage(Cp(" Незаполненное поле !"));
        return {.Reopen = true, .StartField = static_cast<uint8_t>(check.Field)};
      case kRecordBadDate:
        ShowMessage(Cp("    Неуказана дата !"));
        return {.Reopen = true, .StartField = static_cast<uint8_t>(check.Field)};
      case kRecordIoError:
        left = Failed(kJournalIoError);
        return {};
    }
    return {};
  };
  RunForm(entryForm_);
  entryForm_.Check = nullptr;
  if (!save) return left;
  // The checks read the journal through ReadRecord; the edit acts on the
  // record read again, which it checks against the index entry.
  if (what == Entry::Edit && !ReadShownRecord(store_, edited)) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    return Flow::Close;
  }
  const JournalResult r = what == Entry::Edit ? ReplaceShownRecord(store_, edited) : InsertJournalRecord(store_);
  redraw_ = true;
  if (r != kJournalOk) return Failed(r);
  TakeLocated();
  return Flow::Continue;
}

Flow Browser::Delete() {
  if (!AskYesNo(Cp("Подтвердите удаление"))) return Flow::Continue;
  const JournalResult r = DeleteShownRecord(store_, pos_.Current());
  if (r != kJournalOk) return Failed(r);
  return Refresh();
}

// The mask form until a mask is set that shows something, or the form is left.
Flow Browser::MaskDialog() {
  maskWork_ = maskStore_;
  Flow flow = Flow::Continue;
  maskForm_.Check = [&](FormDescriptor& form) -> FormVerdict {
    if (form.Result == kFormClear) {
      maskWork_.fill(' ');
      return {.Reopen = true};
    }
    if (form.Result != kFormSave) return {};
    MaskFilter filter;
    if (!BuildMask(j_, maskWork_.data(), filter)) return {.Reopen = true};
    const MaskFilter previous = store_.Mask;
    store_.Mask = filter;
    // The refresh locates the work area, which holds the mask values now:
    // the list starts at its first record.
    CopyBytes(maskWork_.data(), store_.WorkRecord.data(), static_cast<uint16_t>(store_.RecordSize));
    if (Refresh() != Flow::Continue) {
      flow = Flow::Ended;
      return {};
    }
    if (store_.ShownCount > 0) {
      maskStore_ = maskWork_;
      DrawMaskStatus(j_, maskStore_.data());
      return {};
    }
    ShowMessage(Cp("По данной маске нет данных !"));
    store_.Mask = previous;
    if (Refresh() != Flow::Continue) {
      flow = Flow::Ended;
      return {};
    }
    return {.Reopen = true};
  };
  RunForm(maskForm_);
  maskForm_.Check = nullptr;
  return flow;
}

Flow Browser::RefreshStep() {
  if (Refresh() != Flow::Continue) return Flow::Ended;
  if (store_.ShownCount == 0) {
    if (!AskYesNo(Cp("Внести первую запись ?"))) return Flow::Close;
    const Flow flow = EntryLoop(Entry::First);
    if (flow != Flow::Continue) return flow;
    if (Refresh() != Flow::Continue) return Flow::Ended;
  }
  return Flow::Continue;
}

ListStep Browser::Pressed(uint8_t button) {
  // Nothing acts on a row that shows no record (the list is empty after
  // the first-record form was left without a record); a shown record that
  // cannot be read through the index is said so.
  const bool needsRecord = button == kDeleteButton || button == kDuplicateButton || button == kEditButton;
  if (needsRecord && shown_ && !onRecord_) ShowMessage(Cp("Ошибка чтения/записи"));
  redraw_ = false;
  Flow flow = Flow::Continue;
  switch (button) {
    case kMaskButton:
      if (j_.MaskEnabled == 0) ShowMessage(Cp("Процедура еще не создана"));
      else flow = MaskDialog();
      break;
    case kDeleteButton:
      if (onRecord_) flow = Delete();
      break;
    case kDuplicateButton:
      if (onRecord_) flow = EntryLoop(Entry::Duplicate);
      break;
    case kEditButton:
      if (onRecord_) flow = EntryLoop(Entry::Edit);
      break;
    case kAddButton:
      flow = EntryLoop(Entry::Add);
      break;
    case kPrintButton:
      PrintJournalListing(store_);
      break;
    default:
      break;
  }
  if (flow != Flow::Continue) {
    flow_ = flow;
    return ListStep::End;
  }
  return redraw_ ? ListStep::Redraw : ListStep::Stay;
}

// The journal's latest change undone through the change log; then the list
// from its start.
Flow Browser::Undo() {
  switch (RunUndoDialog(store_.Handle, j_.FileName, store_.RecordSize)) {
    case UndoDialogResult::Declined: return Flow::Continue;
    case UndoDialogResult::Undone: break;
    case UndoDialogResult::NoSpace:
    case UndoDialogResult::Failed: CloseJournal(store_); return Flow::Ended;
  }
  BlankWork();
  return Refresh();
}

ListStep Browser::OtherKey(uint8_t keyCode, uint16_t) {
  if (keyCode == kUndoKey) {
    const Flow flow = Undo();
    if (flow != Flow::Continue) {
      flow_ = flow;
      return ListStep::End;
    }
    return ListStep::Redraw;
  }
  if (keyCode == kBringBackKey) {
    std::string record;
    switch (ChooseRemovedRecord(j_.FileName, store_.RecordSize, record)) {
      case BringBackResult::None: return ListStep::Stay;
      case BringBackResult::Failed:
        CloseJournal(store_);
        flow_ = Flow::Ended;
        return ListStep::End;
      case BringBackResult::Chosen: break;
    }
    // Back at its date place, through the insert and its log entry.
    std::memcpy(store_.WorkRecord.data(), record.data(), store_.RecordSize);
    const RecordCheck check = CheckRecordNotDuplicate(store_).Check;
    if (check == kRecordDuplicate) {
      ShowMessage(Cp("Эта запись уже внесена !"));
      return ListStep::Stay;
    }
    const JournalResult r = check == kRecordIoError ? kJournalIoError : InsertJournalRecord(store_);
    if (r != kJournalOk) {
      flow_ = Failed(r);
      return ListStep::End;
    }
    TakeLocated();
    return ListStep::Redraw;
  }
  if (keyCode == kLogKey) {
    ShowBookLog(j_.FileName, nullptr, j_.Title);
  } else if (keyCode == kRecordLogKey && pos_.Current() < store_.ShownCount &&
             ReadShownRecord(store_, pos_.Current())) {
    const std::string record(reinterpret_cast<const char*>(store_.ReadRecord.data()), store_.RecordSize);
    ShowBookLog(j_.FileName, &record, j_.Title);
  }
  return ListStep::Stay;
}

void Browser::Run() {
  SaveScreen();
  currentButton_ = 1;
  DrawWindow();
  SetCursor(0, 50);
  entryForm_ = BuildEntryForm(j_, store_.WorkRecord.data());
  ResetMask();
  maskForm_ = BuildMaskForm(j_, maskWork_.data());
  if (OpenJournal(store_, j_) != kJournalOk) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    RestoreScreen();
    return;
  }

  Flow flow = RefreshStep();
  while (flow == Flow::Continue) {
    switch (RunListWindow(layout_, *this, pos_, currentButton_)) {
      case ListEnd::Emptied:
        ShowMessage(Cp("Маска будет сброшена !"));
        ResetMask();
        flow = RefreshStep();
        break;
      case ListEnd::Ended:
        flow = flow_;
        break;
      case ListEnd::Exit:
      case ListEnd::Unreadable:  // not given: a row that cannot be read shows blank
        flow = Flow::Close;
        break;
    }
  }
  if (flow == Flow::Close) CloseJournal(store_);
  RestoreScreen();
}

}  // namespace

void RunJournal(const JournalDescriptor& journal) {
  Browser browser(journal);
  browser.Run();
}

}  // namespace debitor
