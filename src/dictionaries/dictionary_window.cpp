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
#include "dictionaries/dictionary_printout.h"
#include "dictionaries/entry_dialog.h"
#include "files/file_services.h"

namespace debitor {

namespace {

// What the current event asks the window to do: a button's number, or one of
// the actions every list window knows.
enum Action : uint8_t {
  kNothing = kListNothing,
  kChoose = 1,
  kDelete = 2,
  kEdit = 3,
  kAdd = 4,
  kPrint = 5,
  kRedraw = kListRedraw,
  kExit = kListExit,
};

// KeyCode values that command the window; they never start a first-letter
// search (a press on the scroll bar has become one of them by then).
constexpr uint8_t kCommandCodes[] = {keys::kCharEnter,   keys::kCharEsc,     keys::kScanUp,       keys::kScanPgUp,
                                     keys::kScanLeft,    keys::kScanRight,   keys::kScanDown,     keys::kScanPgDn,
                                     keys::kScanCtrlPgDn, keys::kScanCtrlPgUp};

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
  uint8_t Action = kNothing;
  uint8_t CurrentButton = 1;
  ListWindowView View;  // where the list, its scroll bar and the buttons lie, as last drawn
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

void DrawButtons(const Window& w, int highlighted) {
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
  DrawButtonRow(w.d.ButtonPos.data(), kCaptionPointers.data(), kButtons, w.d.ButtonAttr, w.d.ButtonSelAttr,
                highlighted);
}

void DrawWindow(const Window& w) {
  const DictionaryDescriptor& d = w.d;
  FillBox(static_cast<uint8_t>(d.WinAttr >> 4), d.WinX1, d.WinY1, d.WinX2, d.WinY2);
  DrawFrame(d.WinAttr, d.WinX1, static_cast<uint16_t>(d.WinY1 - 1), d.WinX2, d.WinY2);
  WriteText(d.WinAttr, d.TitleCol, d.TitleRow, d.Title);
  WriteText(d.WinAttr, d.Caption1Col, d.Caption1Row, d.Caption1);
  WriteText(d.WinAttr, d.Caption2Col, d.Caption2Row, d.Caption2);
  DrawButtons(w, 0);
}

// The entry t becomes current and visible.
void ScrollTo(Window& w, int32_t t) {
  ScrollListTo(w.List, t, w.d.ListRows);
  w.Action = kRedraw;
}

// The list at its start, or on the entry the storage located last.
void ShowLocated(Window& w) {
  w.List = ListPosition{};
  if (w.dict.Located > 0) ScrollTo(w, w.dict.Located);
  w.Action = kRedraw;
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

// False when an entry of the page could not be read (its row stays blank).
bool DrawDictionaryList(Window& w) {
  const DictionaryDescriptor& d = w.d;
  DrawCountLine(d.WinAttr, d.CountCol, d.CountRow, w.Count());

  FillBox(static_cast<uint8_t>(d.ListAttr >> 4), static_cast<uint16_t>(d.ListCol - 1), d.ListRow,
          static_cast<uint16_t>(d.ListCol + d.EntrySize + 1), static_cast<uint16_t>(d.ListRow + d.ListRows));
  std::string row(static_cast<size_t>(d.EntrySize) + 2, ' ');
  row.front() = row.back() = static_cast<char>(kVertical);
  int shown = 0;
  bool read = true;
  for (int i = 0; i < d.ListRows; ++i) {
    std::fill(row.begin() + 1, row.end() - 1, ' ');
    uint8_t attr = d.ListAttr;
    if (w.List.Top + i < w.Count()) {
      if (ReadDictionaryEntry(w.dict, w.List.Top + i))
        std::copy(w.dict.ReadEntry.begin(), w.dict.ReadEntry.end(), row.begin() + 1);
      else
        read = false;
      if (i == w.List.Cursor) attr = d.ListSelAttr;
      shown = i + 1;
    }
    WriteText(attr, d.ListCol, static_cast<uint16_t>(d.ListRow + i), row);
  }

  ListWindowView& v = w.View;
  v.ListCol = d.ListCol;
  v.ListRow = d.ListRow;
  v.ShownRows = shown;
  v.ScrollCol = d.ListCol + d.EntrySize + 2;
  v.ScrollTop = d.ListRow;
  v.ScrollBottom = d.ListRow + d.ListRows - 1;
  v.ThumbRow = ThumbRow(d.ListRow, d.ListRows, w.Current(), w.Count());
  v.ButtonPos = d.ButtonPos.data();
  v.ButtonCount = kButtons;
  v.ButtonWidth = kButtonWidth;
  DrawScrollBar(d.ListAttr, v.ScrollCol, d.ListRow, d.ListRows, v.ThumbRow);
  return read;
}

// The first-letter jump, for a typed character that is no command (a press
// on the scroll bar has become a command by now).  False when the dictionary
// could not be read.
bool FirstLetter(Window& w) {
  const uint8_t code = InputEvent.KeyCode;
  if (code == 0) return true;
  for (uint8_t c : kCommandCodes)
    if (code == c) return true;
  const LetterSearch found = FindByFirstLetter(w.dict, code);
  if (found == LetterSearch::Found) ScrollTo(w, w.dict.Located);
  return found != LetterSearch::ReadFailed;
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

  for (;;) {
    if (!Refresh(w)) return 0;
    if (w.Count() == 0) {
      if (!AskYesNo(Text().FirstEntry)) return Finish(w, 0);
      bool escaped = false;
      if (AddEntry(w, &escaped) == Outcome::Finished) return 0;
      if (escaped) return Finish(w, 0);
      if (!Refresh(w)) return 0;
    }
    if (!DrawDictionaryList(w)) return Failed(w, kDictionaryIoError);

    for (;;) {
      DrawButtons(w, w.CurrentButton);
      ShowMouse();
      WaitEvent();
      HideMouse();
      DrawButtons(w, 0);
      w.Action = MapListEvent(w.View, w.CurrentButton, w.List);
      if (!FirstLetter(w)) return Failed(w, kDictionaryIoError);
      if (NavigateList(w.List, w.Count(), w.d.ListRows, InputEvent.KeyCode)) w.Action = kRedraw;
      const bool readOk = w.Count() > 0 && ReadDictionaryEntry(w.dict, w.Current());

      // Choose, delete and edit need an entry: in an empty list (the
      // first-entry dialog left with its exit button) they do nothing, and
      // choosing gives 0.
      if ((w.Action == kChoose || w.Action == kEdit) && w.Count() > 0 && !readOk)
        return Failed(w, kDictionaryIoError);
      switch (w.Action) {
        case kChoose:
          if (w.Count() == 0) return Finish(w, 0);
          w.dict.WorkEntry = w.dict.ReadEntry;
          std::copy(w.dict.ReadEntry.begin(), w.dict.ReadEntry.end(), chosen);
          return Finish(w, 1);
        case kDelete:
          if (w.Count() > 0 && DeleteEntry(w) == Outcome::Finished) return 0;
          break;
        case kEdit:
          if (w.Count() > 0 && EditEntry(w) == Outcome::Finished) return 0;
          break;
        case kAdd:
          if (AddEntry(w) == Outcome::Finished) return 0;
          break;
        case kPrint:
          PrintDictionary(w.dict);
          break;
        default:
          break;
      }
      if (w.Count() == 0) break;  // back to the refresh and the first-entry question
      if (w.Action == kRedraw && !DrawDictionaryList(w)) return Failed(w, kDictionaryIoError);
      if (w.Action == kExit) return Finish(w, 0);
    }
  }
}

void InstallDictionaryPickList() {
  SetPickList([](const DictionaryDescriptor& dictionary, uint8_t* entry) {
    return RunDictionary(dictionary, entry) == 1;
  });
}

}  // namespace debitor
