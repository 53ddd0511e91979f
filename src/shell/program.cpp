#include "shell/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "changelog/change_log.h"
#include "common/cp866.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dictionaries/dictionary_window.h"
#include "help/help.h"
#include "journals/journal_browser.h"
#include "output/printing.h"
#include "reports/aging_report.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/firm_name.h"
#include "dialogs/message_box.h"
#include "files/file_services.h"
#include "shell/menu.h"
#include "files/safe_rewrite.h"
#include "output/viewer.h"
#include "upkeep/backup.h"
#include "upkeep/book_check.h"

namespace debitor {

namespace {

// The change log's length: it grows with every change.
uint64_t LogLength() {
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, kChangeLogName)) return 0;
  const uint64_t size = FileSize(h);
  FileClose(h);
  return size;
}

bool AnyBook() {
  for (const char* book : {"SELL1.BAS", "SELL2.BAS", "salesmen.dic", "towar.dic", "form_opl.dic"})
    if (FileExists(book)) return true;
  return false;
}

// On leaving: a snapshot of the books after a change, and otherwise when
// today has none yet.
void SnapshotOnLeaving(uint64_t logAtStart) {
  const std::string today = LocalDate();
  if (!AnyBook() || (LogLength() == logAtStart && HasSnapshot(today))) return;
  if (MakeSnapshot(today) != SnapshotResult::Made) ShowMessage(Cp("Резервная копия не записана !"));
}

bool g_checkAtStart = false;

bool WriteFinding(const std::string& utf8) {
  std::string line = Cp(utf8);
  // (a long finding goes on over further lines)
  for (size_t at = 0; at == 0 || at < line.size(); at += 78) {
    std::string piece = line.substr(at, 78);
    piece.resize(78, ' ');
    piece += "\r\n";
    if (!FileWriteBlock(ReportHandle(), static_cast<uint32_t>(piece.size()), piece.data())) return false;
  }
  return true;
}

}  // namespace

bool RecoverAtStart() {
  bool cut = false;
  for (const char* book : {"SELL1.BAS", "SELL2.BAS", "salesmen.dic", "towar.dic", "form_opl.dic"})
    cut |= FileExists(SafetyCopyName(book));
  // A book whose safety copy is of another record size or file is left
  // alone, with its copy: said here, before the screen is taken over.
  std::vector<std::string> foreign;
  RecoverBooks(&foreign);
  for (const std::string& book : foreign)
    fprintf(stderr,
            "debitor: %s.undo is a safety copy of another record size or another file; %s is left untouched and "
            "will not open until the copy is moved away.\n",
            book.c_str(), book.c_str());
  cut |= SettleChangeLog() != SettleResult::Clean;
  // What a write of a settings file or a snapshot cut off left beside it.
  RemoveFirmNameLeftover();
  FileDelete(kBackupTemp);
  return cut;
}

void CheckBooksAtStart(bool check) { g_checkAtStart = check; }

void ShowBooksCheck() {
  if (!FileCreateOutput(ReportHandle(), "REPORT.TXT")) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    return;
  }
  bool written = WriteFinding("Проверка книг") && WriteFinding("");
  size_t found = 0;
  CheckBooks([&](const BookFinding& f) {
    written = written && WriteFinding(f.Line());
    ++found;
  });
  if (found == 0) written = written && WriteFinding("Книги в порядке.");
  if (!written) {
    FileTruncate(ReportHandle(), 0);
    FileClose(ReportHandle());
    ShowMessage(Cp("Ошибка чтения/записи"));
    return;
  }
  FileClose(ReportHandle());
  ViewTextFile("REPORT.TXT", Cp("Проверка книг"));
}

int RunProgram() {
  const uint64_t logAtStart = LogLength();
  SetInsertMode(1);
  SetCursorUnderline(true);
  DisableBlink();
  InitMouse();
  HideMouse();
  SelectPrinter();
  SetProgressEnabled(0);
  InstallTimerHook();
  // F4 in a dictionary-bound field of any form opens the dictionary window.
  InstallDictionaryPickList();
  // The last run ended with a change cut off: the books are checked first.
  if (g_checkAtStart) ShowBooksCheck();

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
      case 6:
        RunAgingReport();
        break;
      default:
        break;
    }
  } while (menu.ChosenItem != menu.ItemCount);
  SnapshotOnLeaving(logAtStart);

  RemoveTimerHook();
  SetTextMode();
  Present();
  return 0;
}

}  // namespace debitor
