/*
 * Shows a small modal window in which one fixed-length text is edited and then confirmed or left
 * by a button. PrepareEntryDialog copies layout and colours out of the descriptor, and EntryDialog
 * alternates between an editing loop and a button loop until one button or Esc settles the result.
 * Both loops share DlgButton through ButtonPressed. The text is changed in the caller's buffer and
 * no copy is kept here, so after the exit button or Esc only DlgResult tells that the entry was
 * not confirmed.
 */
#include "dictionaries/entry_dialog.h"

#include <string_view>

#include "common/cp866.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"
#include "dialogs/form.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

namespace {

// Low bytes of an EditResult that leave the field for the buttons.
constexpr uint8_t kLeaveChars[] = {keys::kCharEsc, keys::kScanDown, keys::kCharEnter, keys::kScanTab};

// Buttons count from 1, so highlighted 0 matches neither and draws both plain, as during editing.
void DrawButtons(const EntryDialogRecord& d, int highlighted) {
  for (int k = 0; k < 2; ++k)
    WriteText(k + 1 == highlighted ? d.ButtonSelAttr : d.ButtonAttr, d.ButtonPos[k].col, d.ButtonPos[k].row,
              d.ButtonCaptions[k]);
}

// A press (any button) on one of the two buttons: it becomes current, and a
// press on the button already current counts as Enter.
ButtonPress ButtonPressed(EntryDialogRecord& d, const InputEventRecord& event) {
  if (event.MouseButtons == 0) return ButtonPress::None;
  for (uint8_t k = 0; k < 2; ++k) {
    const ScreenPos& at = d.ButtonPos[k];
    if (edit::PressOn(event, at.row, at.col, static_cast<uint16_t>(d.ButtonCaptions[k].size()))) {
      // Compared before DlgButton is overwritten, or a first press would already count as a
      // repeat. With button 1 current, a press on the second gives Current and sets 2; another
      // press there gives Pressed.
      const bool again = d.DlgButton == k + 1;
      d.DlgButton = static_cast<uint8_t>(k + 1);
      return again ? ButtonPress::Pressed : ButtonPress::Current;
    }
  }
  return ButtonPress::None;
}

bool LeavesField(uint16_t result) {
  uint8_t low = edit::CharOf(result);
  for (uint8_t c : kLeaveChars)
    if (low == c) return true;
  return false;
}

}  // namespace

EntryDialogRecord PrepareEntryDialog(const DictionaryDescriptor& dictionary, uint8_t* text) {
  EntryDialogRecord d;
  d.TitleCol = dictionary.DlgTitleCol, d.TitleRow = dictionary.DlgTitleRow;
  d.X1 = dictionary.DlgX1, d.Y1 = dictionary.DlgY1, d.X2 = dictionary.DlgX2, d.Y2 = dictionary.DlgY2;
  d.Attr = dictionary.DlgAttr, d.FrameAttr = dictionary.DlgFrameAttr;
  d.ButtonPos = dictionary.DlgButtonPos;
  // After conversion to CP866 a character is one byte, so size() gives 15, the width in cells that
  // ButtonPressed tests.
  d.ButtonCaptions = {Cp("  Ввод данных  "), Cp("     Выход     ")};
  d.ButtonAttr = dictionary.DlgButtonAttr, d.ButtonSelAttr = dictionary.DlgButtonSelAttr;
  d.FieldCol = dictionary.DlgFieldCol, d.FieldRow = dictionary.DlgFieldRow, d.FieldLength = dictionary.EntrySize;
  d.Caption = dictionary.DlgCaption;
  d.CaptionCol = dictionary.DlgCaptionCol, d.CaptionRow = dictionary.DlgCaptionRow;
  d.Text = text;
  return d;
}

void EntryDialog(EntryDialogRecord& d) {
  SaveScreen();
  FillBox(static_cast<uint8_t>(d.Attr >> 4), d.X1, d.Y1, d.X2, d.Y2);
  DrawFrame(d.FrameAttr, d.X1, static_cast<uint16_t>(d.Y1 - 1), d.X2, d.Y2);
  WriteText(d.Attr, d.TitleCol, d.TitleRow, d.DlgTitle);

  d.DlgButton = 1;
  // A blank on each side widens a 15-character field to 17 cells; starting at FieldCol - 1 keeps
  // the text itself where EditText works.
  std::string shown = " ";
  shown.append(reinterpret_cast<const char*>(d.Text), d.FieldLength);
  shown += ' ';
  WriteText(edit::kFieldAttr, static_cast<uint16_t>(d.FieldCol - 1), d.FieldRow, shown);
  WriteText(d.Attr, d.CaptionCol, d.CaptionRow, d.Caption);

  for (;;) {
    // Editing, until a key leaves the field or a press lands on a button.
    DrawButtons(d, 0);
    for (;;) {
      uint16_t result = EditText(0, d.FieldLength, d.FieldCol, d.FieldRow, d.Text);
      // Current and Pressed alike only end the editing here; confirming is left to the loop below.
      if (ButtonPressed(d, LastEvent()) != ButtonPress::None || LeavesField(result)) break;
    }
    SetCursor(50, 50);

    // The buttons, until Enter, Esc, or a way back into the field.
    bool backToField = false;
    bool escaped = false;
    for (;;) {
      DrawButtons(d, d.DlgButton);
      ShowMouse();
      const InputEventRecord event = WaitEvent();
      HideMouse();
      // Tested before the buttons, so returning to the field leaves DlgButton as it was.
      if (event.KeyCode == keys::kScanUp ||
          (event.MouseButtons == 1 && edit::PressOn(event, d.FieldRow, d.FieldCol, d.FieldLength))) {
        backToField = true;
        break;
      }
      const bool pressed = ButtonPressed(d, event) == ButtonPress::Pressed;
      // With two buttons both arrows wrap: left from 1 gives 2, right from 2 gives 1.
      if (event.KeyCode == keys::kScanLeft) d.DlgButton = d.DlgButton == 1 ? 2 : 1;
      else if (event.KeyCode == keys::kScanRight) d.DlgButton = d.DlgButton == 2 ? 1 : 2;
      if (pressed || event.KeyCode == keys::kCharEnter || event.KeyCode == keys::kCharEsc) {
        escaped = event.KeyCode == keys::kCharEsc;
        break;
      }
    }
    if (backToField) continue;
    d.DlgResult = escaped ? kDialogEscaped : d.DlgButton;
    RestoreScreen();
    return;
  }
}

}  // namespace debitor
