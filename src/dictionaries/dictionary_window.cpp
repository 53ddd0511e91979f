#include "dictionaries/dictionary_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "dialogs/list_window.h"
#include "dialogs/message_box.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "dictionaries/undo_dialog.h"
#include "dictionaries/dictionary_printout.h"
#include "dictionaries/entry_dialog.h"
#include "files/file_services.h"

namespace debitor {

namespace {

// The buttons but the last (exit), in their order.
enum Button : uint8_t {
  kChoose = 1,
  kDelete = 2,
  kEdit = 3,
  kAdd = 4,
  kPrint = 5,
};

constexpr int kButtons = 6;
constexpr const char* const kButtonCaptions[kButtons] = {" Выбрать ", " Удалить ", " Изменить",
                                                         "Добавить ", "  Печать ", "  Выход  "};
constexpr int kButtonWidth = 9;
constexpr uint8_t kVertical = 0xB3;

// The window's texts, in CP866.
struct Texts {
  std::string NoSpace = Cp("На диске нет места !");
  std::string IoError = Cp("Ошибка чтения/записи");
  std::string Duplicate = Cp("Эта запись уже внесена !");
  std::string Blank = Cp(" Незаполненное поле !");
  std::string FirstEntry = Cp("Внести первую запись ?");
  std::string ConfirmDelete = Cp("Подтвердите удаление");
  std::string AddTitle = Cp("Добавление записи.");
  std::string EditTitle = Cp("Изменение записи.");
};
const Texts& Text() {
  static const Texts kTexts;
  return kTexts;
}

// The open window: its dictionary's storage, list position and buttons.
struct Window {
  explicit Window(const DictionaryDescriptor& dictionary)
      : d(dictionary), dialog(PrepareEntryDialog(dictionary, dict.WorkEntry.data())) {}

  const DictionaryDescriptor& d;
  DictionaryFile dict;  // the open file, EntryCount, WorkEntry, ReadEntry
  ListPosition List;    // TopEntry and CursorRow
  bool Redraw = false;  // a step moved the list
  uint8_t CurrentButton = 1;
  EntryDialogRecord dialog;

  int32_t Count() const { return dict.EntryCount; }
  int32_t Current() const { return List.Current(); }
};

// Every way out: the file closed, the screen put back.
int Finish(Window& w, int result) {
  CloseDictionaryFile(w.dict);
  RestoreScreen();
  return result;
}

// After a storage operation that failed (it has closed the file): its
// message, then the window ends with 0.  A failed delete has no message.
int Failed(Window& w, DictionaryResult result, bool quietIoError = false) {
  if (result == kDictionaryNoSpace) ShowMessage(Text().NoSpace);
  else if (!quietIoError) ShowMessage(Text().IoError);
  return Finish(w, 0);
}

const char* const* ButtonCaptions() {
  static const std::array<std::string, kButtons> kCaptions = [] {
    std::array<std::string, kButtons> c;
    for (size_t k = 0; k < c.size(); ++k) c[k] = Cp(kButtonCaptions[k]);
    return c;
  }();
  static const std::array<const char*, kButtons> kCaptionPointers = [] {
    std::array<const char*, kButtons> p;
    for (size_t k = 0; k < p.size(); ++k) p[k] = kCaptions[k].c_str();
    return p;
  }();
  return kCaptionPointers.data();
}

void DrawWindow(const Window& w) {
  const DictionaryDescriptor& d = w.d;
  FillBox(static_cast<uint8_t>(d.WinAttr >> 4), d.WinX1, d.WinY1, d.WinX2, d.WinY2);
  DrawFrame(d.WinAttr, d.WinX1, static_cast<uint16_t>(d.WinY1 - 1), d.WinX2, d.WinY2);
  WriteText(d.WinAttr, d.TitleCol, d.TitleRow, d.Title);
  WriteText(d.WinAttr, d.Caption1Col, d.Caption1Row, d.Caption1);
  WriteText(d.WinAttr, d.Caption2Col, d.Caption2Row, d.Caption2);
  DrawButtonRow(d.ButtonPos.data(), ButtonCaptions(), kButtons, d.ButtonAttr, d.ButtonSelAttr, 0);
  WriteText(d.WinAttr, static_cast<uint16_t>(d.WinX1 + 1), d.WinY2, UndoKeyLine());
}

// The entry t becomes current and visible.
void ScrollTo(Window& w, int32_t t) {
  ScrollListTo(w.List, t, w.d.ListRows);
  w.Redraw = true;
}

// The list at its start, or on the entry the storage located last.
void ShowLocated(Window& w) {
  w.List = ListPosition{};
  if (w.dict.Located > 0) ScrollTo(w, w.dict.Located);
  w.Redraw = true;
}

// The free-space check, the recount and the return to WorkEntry.  On a
// failure the window is finished here; false then.
bool Refresh(Window& w) {
  DictionaryResult r = RefreshDictionary(w.dict);
  if (r != kDictionaryOk) {
    Failed(w, r);
    return false;
  }
  ShowLocated(w);
  return true;
}

ListLayout DictionaryListLayout(const DictionaryDescriptor& d) {
  ListLayout l;
  l.WinAttr = d.WinAttr;
  l.CountCol = d.CountCol, l.CountRow = d.CountRow;
  l.ListCol = d.ListCol, l.ListRow = d.ListRow, l.ListRows = d.ListRows;
  l.FillRight = d.ListCol + d.EntrySize + 1;
  l.ScrollCol = d.ListCol + d.EntrySize + 2;
  l.ListAttr = d.ListAttr, l.ListSelAttr = d.ListSelAttr;
  l.ButtonPos = d.ButtonPos.data();
  l.ButtonCaptions = ButtonCaptions();
  l.ButtonCount = kButtons;
  l.ButtonWidth = kButtonWidth;
  l.ButtonAttr = d.ButtonAttr, l.ButtonSelAttr = d.ButtonSelAttr;
  return l;
}

enum class Outcome { Going, Finished };

// The dialog over WorkEntry until a text is accepted or the dialog is left;
// then the change.  A left dialog changes nothing (escaped: it was left with
// Esc).  Finished when the window has ended.
template <typename Change>
Outcome RunEntryDialog(Window& w, const std::string& title, Change change, bool* escaped = nullptr) {
  w.dialog.DlgTitle = title;
  for (;;) {
    EntryDialog(w.dialog);
    if (w.dialog.DlgResult != kDialogConfirmed) {
      if (escaped) *escaped = w.dialog.DlgResult == kDialogEscaped;
      return Outcome::Going;
    }
    // A refused text opens the dialog again with it.
    DictionaryCheck check = CheckNotDuplicate(w.dict);
    if (check == kEntryAccepted) check = CheckNotBlank(w.dict);
    if (check == kEntryDuplicate) {
      ShowMessage(Text().Duplicate);
      continue;
    }
    if (check == kEntryBlank) {
      ShowMessage(Text().Blank);
      continue;
    }
    if (check == kEntryIoError) {
      Failed(w, kDictionaryIoError);
      return Outcome::Finished;
    }
    DictionaryResult r = change();
    if (r != kDictionaryOk) {
      Failed(w, r);
      return Outcome::Finished;
    }
    ShowLocated(w);
    return Outcome::Going;
  }
}

Outcome AddEntry(Window& w, bool* escaped = nullptr) {
  w.dict.WorkEntry = BlankEntry();
  return RunEntryDialog(w, Text().AddTitle, [&w] { return InsertDictionaryEntry(w.dict); }, escaped);
}

// The current entry, just read into ReadEntry, edited.
Outcome EditEntry(Window& w) {
  w.dict.WorkEntry = w.dict.ReadEntry;
  const int32_t at = w.Current();
  return RunEntryDialog(w, Text().EditTitle, [&w, at] { return ReplaceDictionaryEntry(w.dict, at); });
}

// The current entry deleted after the question; the entry that followed it
// becomes current (after the last one, the first).
Outcome DeleteEntry(Window& w) {
  if (!AskYesNo(Text().ConfirmDelete)) return Outcome::Going;
  DictionaryResult r = DeleteDictionaryEntry(w.dict, w.Current());
  if (r != kDictionaryOk) {
    Failed(w, r, true);
    return Outcome::Finished;
  }
  return Refresh(w) ? Outcome::Going : Outcome::Finished;
}

// The window over the list window's loop: its rows, the current entry and
// what its buttons and the first letters do.
class WindowList final : public ListWindowUser {
 public:
  WindowList(Window& w, uint8_t* chosen) : w_(w), chosen_(chosen) {}

  int32_t Count() const override { return w_.Count(); }
  bool RowText(int32_t index, std::string& row) override {
    BlankRow(row);
    if (!ReadDictionaryEntry(w_.dict, index)) return false;
    std::copy(w_.dict.ReadEntry.begin(), w_.dict.ReadEntry.end(), row.begin() + 1);
    return true;
  }
  void BlankRow(std::string& row) override {
    row.assign(static_cast<size_t>(w_.d.EntrySize) + 2, ' ');
    row.front() = row.back() = static_cast<char>(kVertical);
  }
  void ReadCurrent(int32_t index) override { readOk_ = w_.Count() > 0 && ReadDictionaryEntry(w_.dict, index); }
  ListStep Pressed(uint8_t button) override;
  // The first-letter jump, for a key with a character.
  ListStep OtherKey(uint8_t keyCode, uint16_t) override {
    if (keyCode == 0) return ListStep::Stay;
    // Ctrl+Z the undo; Ctrl+L and Ctrl+R the dictionary's and the current entry's log.
    if (keyCode == kUndoKey) {
      switch (RunUndoDialog(w_.dict.Handle, w_.d.FileName, kDictionaryEntrySize)) {
        case UndoDialogResult::Declined: return ListStep::Stay;
        case UndoDialogResult::Undone:
          w_.dict.WorkEntry = BlankEntry();
          if (!Refresh(w_)) return End(0);
          return ListStep::Redraw;
        case UndoDialogResult::NoSpace:
        case UndoDialogResult::Failed: return End(Finish(w_, 0));
      }
    }
    if (keyCode == kBringBackKey) {
      std::string record;
      switch (ChooseRemovedRecord(w_.d.FileName, kDictionaryEntrySize, record)) {
        case BringBackResult::None: return ListStep::Stay;
        case BringBackResult::Failed: return End(Finish(w_, 0));
        case BringBackResult::Chosen: break;
      }
      std::copy(record.begin(), record.end(), w_.dict.WorkEntry.begin());
      if (CheckNotDuplicate(w_.dict) == kEntryDuplicate) {
        ShowMessage(Text().Duplicate);
        return ListStep::Stay;
      }
      const DictionaryResult r = InsertDictionaryEntry(w_.dict);
      if (r != kDictionaryOk) return End(Failed(w_, r));
      ShowLocated(w_);
      return ListStep::Redraw;
    }
    if (keyCode == kLogKey) {
      ShowBookLog(w_.d.FileName, nullptr, w_.d.Title);
      return ListStep::Stay;
    }
    if (keyCode == kRecordLogKey) {
      if (w_.Count() > 0 && ReadDictionaryEntry(w_.dict, w_.Current())) {
        const std::string entry(w_.dict.ReadEntry.begin(), w_.dict.ReadEntry.end());
        ShowBookLog(w_.d.FileName, &entry, w_.d.Title);
      }
      return ListStep::Stay;
    }
    w_.Redraw = false;
    const LetterSearch found = FindByFirstLetter(w_.dict, keyCode);
    if (found == LetterSearch::ReadFailed) return End(Failed(w_, kDictionaryIoError));
    if (found == LetterSearch::Found) ScrollTo(w_, w_.dict.Located);
    return w_.Redraw ? ListStep::Redraw : ListStep::Stay;
  }

  // What RunDictionary gives once a step has ended the loop.
  int Result() const { return result_; }

 private:
  ListStep End(int result) {
    result_ = result;
    return ListStep::End;
  }

  Window& w_;
  uint8_t* chosen_;
  bool readOk_ = false;
  int result_ = 0;
};

// Choose, delete and edit need an entry: in an empty list (the first-entry
// dialog left with its exit button) they do nothing, and choosing gives 0.
ListStep WindowList::Pressed(uint8_t button) {
  w_.Redraw = false;
  if ((button == kChoose || button == kEdit) && w_.Count() > 0 && !readOk_) return End(Failed(w_, kDictionaryIoError));
  switch (button) {
    case kChoose:
      if (w_.Count() == 0) return End(Finish(w_, 0));
      w_.dict.WorkEntry = w_.dict.ReadEntry;
      std::copy(w_.dict.ReadEntry.begin(), w_.dict.ReadEntry.end(), chosen_);
      return End(Finish(w_, 1));
    case kDelete:
      if (w_.Count() > 0 && DeleteEntry(w_) == Outcome::Finished) return End(0);
      break;
    case kEdit:
      if (w_.Count() > 0 && EditEntry(w_) == Outcome::Finished) return End(0);
      break;
    case kAdd:
      if (AddEntry(w_) == Outcome::Finished) return End(0);
      break;
    case kPrint:
      PrintDictionary(w_.dict);
      break;
    default:
      break;
  }
  return w_.Redraw ? ListStep::Redraw : ListStep::Stay;
}

}  // namespace

int RunDictionary(const DictionaryDescriptor& dictionary, uint8_t* chosen) {
  Window w(dictionary);
  SaveScreen();
  w.CurrentButton = 1;
  DrawWindow(w);
  SetCursor(0, 50);
  if (OpenDictionaryFile(w.dict, dictionary) != kDictionaryOk) {
    ShowMessage(Text().IoError);
    RestoreScreen();
    return 0;
  }

  const ListLayout layout = DictionaryListLayout(dictionary);
  WindowList list(w, chosen);
  for (;;) {
    if (!Refresh(w)) return 0;
    if (w.Count() == 0) {
      if (!AskYesNo(Text().FirstEntry)) return Finish(w, 0);
      bool escaped = false;
      if (AddEntry(w, &escaped) == Outcome::Finished) return 0;
      if (escaped) return Finish(w, 0);
      if (!Refresh(w)) return 0;
    }
    switch (RunListWindow(layout, list, w.List, w.CurrentButton)) {
      case ListEnd::Emptied:  // back to the refresh and the first-entry question
        break;
      case ListEnd::Unreadable:
        return Failed(w, kDictionaryIoError);
      case ListEnd::Exit:
        return Finish(w, 0);
      case ListEnd::Ended:
        return list.Result();
    }
  }
}

void InstallDictionaryPickList() {
  SetPickList([](const DictionaryDescriptor& dictionary, uint8_t* entry) {
    return RunDictionary(dictionary, entry) == 1;
  });
}

}  // namespace debitor
