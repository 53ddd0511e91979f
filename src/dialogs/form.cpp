// The form engine: one loop over the descriptor, with a table of what each
// field kind needs (its editor, whether a marker follows it, whether F4 opens
// the pick list).
#include "dialogs/form.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

namespace {

// The static inside the function is built on the first call, so SetPickList may run before or
// after anything else here has touched it. It starts as an empty std::function, which RunPickList
// tests before calling.
PickList& CurrentPickList() {
  static PickList pickList;
  return pickList;
}

struct KindRow {
  EditResult (*edit)(uint8_t* text, uint16_t width, uint16_t col, uint16_t row);
  bool marker;    // FieldMarker after the field; the click area takes in the blank and the marker
  bool pickList;  // an editor ending in F4 (or on the marker) opens the pick list
};

// KindOf indexes this table by the FieldKind number, so the rows must stay in the order of the
// enum. The dictionary row drops the text pointer: its editor is handed no buffer, and the field's
// text changes through RunPickList instead.
constexpr KindRow kKinds[] = {
    /* KindText */ {[](uint8_t* t, uint16_t w, uint16_t c, uint16_t r) { return EditText(0, w, c, r, t); }, false, false},
    /* KindDate */ {[](uint8_t* t, uint16_t, uint16_t c, uint16_t r) { return EditDate(0, c, r, t); }, true, false},
    /* KindAmount */ {[](uint8_t* t, uint16_t w, uint16_t c, uint16_t r) { return EditAmount(0, w, c, r, t); }, false, false},
    /* KindPattern */ {[](uint8_t* t, uint16_t, uint16_t c, uint16_t r) { return EditPattern(0, c, r, t); }, false, false},
    /* KindDictionary */ {[](uint8_t*, uint16_t w, uint16_t c, uint16_t r) { return EditDictionaryField(w, c, r); }, true, true},
    /* KindOptionalAmount */ {[](uint8_t* t, uint16_t w, uint16_t c, uint16_t r) { return EditAmount(0, w, c, r, t, EmptyAmount::Stays); }, false, false},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

// A Kind beyond the table is edited as plain text instead of reading past the last row. Field
// numbers are 1-based throughout, hence the field - 1 at each array access.
const KindRow& KindOf(const FormDescriptor& form, int field) {
  int kind = form.Fields[static_cast<size_t>(field - 1)].Kind;
  return kKinds[kind < kKindCount ? kind : KindText];
}

// Clamped to the sizes of the arrays in FormDescriptor, so a FieldCount of 12 is worked as 10 and
// no loop runs past them.
int FieldCount(const FormDescriptor& form) { return std::clamp<int>(form.FieldCount, 0, 10); }
int ButtonCount(const FormDescriptor& form) { return std::clamp<int>(form.ButtonCount, 0, 7); }

// A date field of Width 8 takes presses over 10 columns: 8 of text, the blank, then the marker, as
// DrawFormFields lays them out.
uint16_t ClickWidth(const FormDescriptor& form, int field) {
  uint16_t width = form.Fields[static_cast<size_t>(field - 1)].Width;
  return static_cast<uint16_t>(KindOf(form, field).marker ? width + 2 : width);
}

// After the pick list: the chosen word goes into the field and onto the screen.
void RunPickList(const FormDescriptor& form, int field) {
  // Without a pick list or a dictionary the field stays as it was, and so it does when the list is
  // left without a choice.
  const DictionaryDescriptor* dictionary = form.Fields[static_cast<size_t>(field - 1)].Dictionary;
  const PickList& pickList = CurrentPickList();
  if (!pickList || !dictionary) return;
  uint8_t entry[15];
  std::fill(std::begin(entry), std::end(entry), ' ');
  if (!pickList(*dictionary, entry)) return;
  uint16_t width = form.Fields[static_cast<size_t>(field - 1)].Width;
  uint8_t* text = FieldData(form, field);
  // The entry is 15 bytes whatever the field's width. A field of 20 gets them and 5 blanks; a
  // field of 10 gets the first 10. The write covers exactly Width bytes, so the next field in the
  // buffer is not touched.
  for (uint16_t i = 0; i < width; ++i) text[i] = i < 15 ? entry[i] : ' ';
  const ScreenPos& at = form.Fields[static_cast<size_t>(field - 1)].Pos;
  WriteText(edit::kFieldAttr, at.col, at.row, std::string_view(reinterpret_cast<const char*>(text), width));
}

}  // namespace

void SetPickList(PickList pickList) { CurrentPickList() = std::move(pickList); }

// With widths 10, 8 and 12, field 3 starts at offset 18. Changing one Width therefore moves the
// text of the fields after it, and DataBuffer must hold at least the sum of the widths.
uint8_t* FieldData(const FormDescriptor& form, int field) {
  size_t offset = 0;
  for (int i = 1; i < field; ++i) offset += form.Fields[static_cast<size_t>(i - 1)].Width;
  return form.DataBuffer + offset;
}

void DrawFormFields(const FormDescriptor& form) {
  for (int i = 1; i <= FieldCount(form); ++i) {
    const FormField& f = form.Fields[static_cast<size_t>(i - 1)];
    std::string shown = " ";
    shown.append(reinterpret_cast<const char*>(FieldData(form, i)), f.Width);
    shown += ' ';
    if (KindOf(form, i).marker) shown += static_cast<char>(FieldMarker);
    // Drawn from one column left of Pos.col, so that the text itself starts at Pos.col, where the
    // editor and FieldHit expect it. Pos.col must therefore be at least 1.
    WriteText(edit::kFieldAttr, static_cast<uint16_t>(f.Pos.col - 1), f.Pos.row, shown);
    WriteText(form.WinAttr, f.LabelPos.col, f.LabelPos.row, f.Label);
  }
}

void DrawFormButtons(const FormDescriptor& form, int highlighted) {
  for (int k = 1; k <= ButtonCount(form); ++k) {
    size_t i = static_cast<size_t>(k - 1);
    WriteText(k == highlighted ? form.ButtonSelAttr : form.ButtonAttr, form.ButtonPos[i].col, form.ButtonPos[i].row,
              form.ButtonCaptions[i]);
  }
}

// When no field is hit, currentField keeps its value, so callers may pass their live field number
// without saving it.
bool FieldHit(const FormDescriptor& form, const InputEventRecord& event, uint8_t& currentField) {
  if (event.MouseButtons == 0) return false;
  for (int i = 1; i <= FieldCount(form); ++i) {
    const ScreenPos& at = form.Fields[static_cast<size_t>(i - 1)].Pos;
    if (edit::PressOn(event, at.row, at.col, ClickWidth(form, i))) {
      currentField = static_cast<uint8_t>(i);
      return true;
    }
  }
  return false;
}

ButtonPress ButtonHit(const FormDescriptor& form, const InputEventRecord& event, uint8_t& currentButton) {
  if (event.MouseButtons == 0) return ButtonPress::None;
  for (int k = 1; k <= ButtonCount(form); ++k) {
    size_t i = static_cast<size_t>(k - 1);
    const ScreenPos& at = form.ButtonPos[i];
    if (edit::PressOn(event, at.row, at.col, static_cast<uint16_t>(form.ButtonCaptions[i].size()))) {
      // Compared before currentButton is overwritten. With button 1 current, a press on button 3
      // gives Current and a second press there gives Pressed.
      const bool again = k == currentButton;
      currentButton = static_cast<uint8_t>(k);
      return again ? ButtonPress::Pressed : ButtonPress::Current;
    }
  }
  return ButtonPress::None;
}

// With 3 buttons, Right from 3 gives 1 and Left from 1 gives 3. A form without buttons returns
// early, as wrapping round would otherwise set the number to 0 or 1.
void StepButton(const FormDescriptor& form, uint8_t keyCode, uint8_t& currentButton) {
  int count = ButtonCount(form);
  if (count == 0) return;
  if (keyCode == keys::kScanLeft) currentButton = static_cast<uint8_t>(currentButton <= 1 ? count : currentButton - 1);
  else if (keyCode == keys::kScanRight) currentButton = static_cast<uint8_t>(currentButton >= count ? 1 : currentButton + 1);
}

namespace {

// One run of the form, from its drawing to the screen put back.
void RunFormOnce(FormDescriptor& form) {
  SaveScreen();
  // The high four bits of the attribute are the background colour: 0x79 fills with 7. The frame
  // drawn next starts one row above this box.
  FillBox(static_cast<uint8_t>(form.WinAttr >> 4), form.WinX1, form.WinY1, form.WinX2, form.WinY2);
  DrawFrame(form.FrameAttr, form.WinX1, static_cast<uint16_t>(form.WinY1 - 1), form.WinX2, form.WinY2);
  WriteText(form.WinAttr, form.TitleCol, form.TitleRow, form.Title);

  const int fields = FieldCount(form);
  uint8_t button = 1;
  uint8_t field = 1;
  // A StartField of 12 on a form of 10 fields starts on 10; 0 or 1 starts on 1. The inner max
  // keeps the upper bound at 1 when there are no fields. StartField is then reset, so it holds for
  // one run only.
  if (form.StartField > 1) field = static_cast<uint8_t>(std::min<int>(form.StartField, std::max(fields, 1)));
  form.StartField = 1;
  DrawFormFields(form);
  DrawFormButtons(form, 0);

  bool inFields = fields > 0;
  bool escaped = false;
  for (;;) {
    while (inFields) {
      const FormField& f = form.Fields[static_cast<size_t>(field - 1)];
      const KindRow& kind = KindOf(form, field);
      EditResult result = kind.edit(FieldData(form, field), f.Width, f.Pos.col, f.Pos.row);
      // The low byte tells most endings apart: F4 and the marker, Esc, Down,
      // Enter and Tab; Up is told by its scan code.
      uint8_t low = keys::CharOf(result), high = keys::ScanOf(result);
      // The pick list's own presses are not presses on this form.
      if (kind.pickList && low == keys::kScanF4) {
        // The continue opens the same field's editor again, now over the chosen word.
        RunPickList(form, field);
        continue;
      }
      FieldHit(form, LastEvent(), field);
      // A press on a button, even on the current one, only moves from the fields to the buttons
      // here. Closing the form takes a further press or Enter in the loop below, and Esc likewise
      // has to come again there.
      if (ButtonHit(form, LastEvent(), button) != ButtonPress::None || low == keys::kCharEsc) {
        inFields = false;
        break;
      }
      // Stepping past the last field leaves field at fields + 1 while the buttons are active. Both
      // ways back, Up and a press on a field, set it again before it is used as an index.
      if (low == keys::kScanDown || low == keys::kCharEnter || low == keys::kScanTab) ++field;
      if (high == keys::kScanUp && field > 1) --field;
      if (field > fields) inFields = false;
    }

    SetCursor(50, 50);
    bool closed = false;
    while (!inFields) {
      DrawFormButtons(form, button);
      ShowMouse();
      const InputEventRecord event = WaitEvent();
      HideMouse();
      if (event.KeyCode == keys::kScanUp && fields > 0) {
        field = static_cast<uint8_t>(fields);
        inFields = true;
      } else if (FieldHit(form, event, field)) {
        inFields = true;
      } else {
        const bool pressed = ButtonHit(form, event, button) == ButtonPress::Pressed;
        DrawFormButtons(form, 0);
        StepButton(form, event.KeyCode, button);
        // Enter closes with the current button. A press that only made another button current
        // falls through to the continue, and the next pass highlights that button.
        if (pressed || event.KeyCode == keys::kCharEnter || event.KeyCode == keys::kCharEsc) {
          escaped = event.KeyCode == keys::kCharEsc;
          closed = true;
          break;
        }
        continue;
      }
      // Reached only on the way back to the fields, to take the highlight off the buttons.
      DrawFormButtons(form, 0);
    }
    if (closed) break;
  }

  // Buttons number at most 7, so the Esc value 27 cannot be mistaken for one.
  form.Result = escaped ? kFormEscaped : button;
  RestoreScreen();
}

}  // namespace

// The descriptor carries the state between runs: the texts stay in DataBuffer, and the verdict's
// StartField is taken up and reset by the next RunFormOnce.
void RunForm(FormDescriptor& form) {
  for (;;) {
    RunFormOnce(form);
    if (!form.Check) return;
    const FormVerdict verdict = form.Check(form);
    if (!verdict.Reopen) return;
    form.StartField = verdict.StartField;
  }
}

}  // namespace debitor
