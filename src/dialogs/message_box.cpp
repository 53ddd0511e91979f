/*
 * Shows a message or a yes/no question in a box over the screen and waits for the answer. Both
 * save the screen first and restore it last, and show the mouse only while waiting.
 */
#include "dialogs/message_box.h"

#include <string>

#include "common/cp866.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/sound.h"

namespace debitor {

void ShowMessage(std::string_view text) {
  static const std::string kClose = Cp("    Закрыть    ");
  SaveScreen();
  FillBox(0x04, 20, 9, 59, 15);
  DrawFrame(0x4F, 20, 9, 59, 15);
  WriteText(0x4F, 25, 10, text);
  WriteText(0x71, 32, 13, kClose);
  Sound(230, ToneUse::Alert);
  Delay(430);
  NoSound();
  ShowMouse();
  // Columns 32 to 46 are the 15 characters of the caption drawn at 32; moving or renaming the
  // button means changing them too.
  WaitButton(keys::kCharEnter, 32, 46, 13);
  HideMouse();
  RestoreScreen();
}

bool AskYesNo(std::string_view question) {
  static const std::string kYes = Cp("    Да    ");
  static const std::string kNo = Cp("   Нет    ");
  SaveScreen();
  int choice = 2;
  FillBox(0x07, 20, 9, 59, 15);
  DrawFrame(0x7F, 20, 9, 59, 15);
  WriteText(0x7F, 30, 10, question);
  for (;;) {
    // Both buttons are redrawn on each pass, so the highlight follows choice.
    WriteText(choice == 1 ? 0x4F : 0x1F, 26, 13, kYes);
    WriteText(choice == 2 ? 0x4F : 0x1F, 44, 13, kNo);
    ShowMouse();
    WaitEvent();
    HideMouse();
    if (LastEvent().MouseButtons != 0) {
      if (LastEvent().MouseY == 13 && LastEvent().MouseX >= 26 && LastEvent().MouseX <= 35) {
        choice = 1;
        break;
      }
      if (LastEvent().MouseY == 13 && LastEvent().MouseX >= 44 && LastEvent().MouseX <= 53) {
        choice = 2;
        break;
      }
      // A press outside both buttons is ignored and its event is not examined for a key.
      continue;
    }
    uint8_t key = LastEvent().KeyCode;
    if (key == keys::kCharEsc) {
      choice = 2;
      break;
    }
    if (key == keys::kCharEnter) break;
    if (key == keys::kScanLeft || key == keys::kScanRight) choice = choice == 1 ? 2 : 1;
  }
  RestoreScreen();
  return choice == 1;
}

}  // namespace debitor
