// The form engine: a modal data-entry window described completely by a
// FormDescriptor, with labelled fields of five kinds and a row of buttons.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "console/input.h"
#include "console/keys.h"
#include "console/screen_pos.h"

namespace debitor {

// The dictionary a dictionary-bound field takes its words from.  The form
// engine only hands it on to the pick list (SetPickList); the dictionaries
// above it define it.
struct DictionaryDescriptor;

enum FieldKind : uint8_t {
  KindText = 0,
  KindDate = 1,
  KindAmount = 2,
  KindPattern = 3,
  KindDictionary = 4,
  // An amount that may be left empty (a bound the operator leaves out).
  KindOptionalAmount = 5,
};

// One field of a form: where it stands, what it takes, its label.
struct FormField {
  ScreenPos Pos;
  FieldKind Kind = KindText;
  uint8_t Width = 0;
  const DictionaryDescriptor* Dictionary = nullptr;  // for KindDictionary
  std::string Label;  // CP866, up to 63 characters
  ScreenPos LabelPos;
};

struct FormDescriptor;

// What the form's check makes of the way the form was left.
struct FormVerdict {
  bool Reopen = false;    // the form opens again ...
  uint8_t StartField = 1;  // ... on this field
};
// The check: called each time the form is left, with Result set and the
// form's screen put back; it may show messages and change the data.
using FormCheck = std::function<FormVerdict(FormDescriptor& form)>;

struct FormDescriptor {
  std::string Title;  // CP866, up to 50 characters
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0;
  uint8_t WinAttr = 0;
  uint8_t FrameAttr = 0;
  uint8_t ButtonCount = 0;
  std::array<ScreenPos, 7> ButtonPos{};
  std::array<std::string, 7> ButtonCaptions{};  // CP866, up to 15 characters
  uint8_t ButtonAttr = 0;
  uint8_t ButtonSelAttr = 0;
  uint8_t FieldCount = 0;
  std::array<FormField, 10> Fields{};
  uint8_t* DataBuffer = nullptr;
  uint8_t Result = 0;
  uint8_t StartField = 1;
  FormCheck Check;  // none: the form is left as it is left
};

// Runs the form: the fields first, then the buttons, and again for as long
// as the check (when there is one) reopens it.  On return Result holds the
// pressed button (1 to ButtonCount) or 27 for Esc, the data buffer holds the
// texts as left, StartField is 1 and the screen is as before the call.
void RunForm(FormDescriptor& form);

// The form's result when it was left with Esc.
constexpr uint8_t kFormEscaped = keys::kCharEsc;

// The text of field i (1-based) in the data buffer: the fields stand one
// after another, each its Width bytes.
uint8_t* FieldData(const FormDescriptor& form, int field);

// Every field as a blank, its text, a blank (and the marker after date and
// dictionary-bound fields) in 0x1F, with its label in WinAttr.
void DrawFormFields(const FormDescriptor& form);
// The buttons; button highlighted (1-based) in ButtonSelAttr, 0 for none.
void DrawFormButtons(const FormDescriptor& form, int highlighted);

// On a press (any button) in event on a field's click area, that field
// becomes current; true when one was found.
bool FieldHit(const FormDescriptor& form, const InputEventRecord& event, uint8_t& currentField);
enum class ButtonPress : uint8_t {
  None,     // no button there
  Current,  // the button pressed became current
  Pressed,  // the button pressed was current already: it is pressed, as by Enter
};
// A press (any button) in event on a button: it becomes current.
ButtonPress ButtonHit(const FormDescriptor& form, const InputEventRecord& event, uint8_t& currentButton);
// Left and Right move the current button, wrapping round.
void StepButton(const FormDescriptor& form, uint8_t keyCode, uint8_t& currentButton);

// The pick list of a dictionary-bound field: shows the dictionary's list and
// lets the operator choose a word; true with the chosen entry's 15 bytes in
// entry, false when the list was left without a choice.  It restores the
// screen it covered.
using PickList = std::function<bool(const DictionaryDescriptor& dictionary, uint8_t* entry)>;
// Set by the dictionary window.  While none is set, F4 or a press on the
// marker of a dictionary-bound field does nothing.
void SetPickList(PickList pickList);

}  // namespace debitor
