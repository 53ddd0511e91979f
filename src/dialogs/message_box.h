// The system's one message window and its one yes/no question.
#pragma once

#include <string_view>

namespace debitor {

// A red window with one line of CP866 text and the button "    Закрыть    ",
// announced by a low tone; closed only by Enter or a press on the button.
void ShowMessage(std::string_view text);

// A grey window with the question and the buttons "    Да    " and "   Нет    ";
// the answer starts as No.  True when the operator chose Yes.
bool AskYesNo(std::string_view question);

}  // namespace debitor
