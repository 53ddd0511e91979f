#include "shell/program.h"

#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dictionaries/dictionary_window.h"
#include "help/help.h"
#include "journals/journal_browser.h"
#include "output/printing.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "shell/menu.h"

namespace debitor {

int RunProgram() {
  SetInsertMode(1);
  SetCursorUnderline(true);
  DisableBlink();
  InitMouse();
  HideMouse();
  SelectPrinter();
  ProgressEnabled = 0;
  InstallTimerHook();
  // F4 in a dictionary-bound field of any form opens the dictionary window.
  InstallDictionaryPickList();

  MenuDescriptor menu = MainMenuDescriptor();
  do {
    RunMenu(menu);
    switch (menu.ChosenItem) {
      case 1:
        RunJournal(SalesJournal());
        break;
      case 2:
        RunJournal(PaymentsJournal());
        break;
      case 3:
        RunCustomerReport();
        break;
      case 4:
        RunAllCustomersReport();
        break;
      case 5:
        ShowHelp();
        break;
      default:
        break;
    }
  } while (menu.ChosenItem != menu.ItemCount);

  RemoveTimerHook();
  SetTextMode();
  Present();
  return 0;
}

}  // namespace debitor
