// The dialog loop of the customer report, headless: the form, its messages,
// the two kinds of report shown in the viewer, and the dialog coming back
// with its values kept.
#include <gtest/gtest.h>

#include <cstring>

#include "console/screen.h"
#include "dialogs/form.h"
#include "dictionaries/dictionary_descriptor.h"
#include "files/file_services.h"
#include "report_fixture.h"
#include "reports/customer_report.h"
#include "reports/report_forms.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// Drives the customer report dialog with scripted keys and checks what appears on the screen. A
// test seeds the form's data and the journals, queues keys and screen captures on term, and only
// then calls RunCustomerReport, which works through the queue before it returns. The captured
// texts are judged after that call, so the order of the queue decides which screen a capture sees.
// The form's data is shared between runs, so the fixture blanks it first. Esc in a field leads to
// the buttons, and Esc there leaves the dialog.
class CustomerReportDialog : public MachineTest {
 protected:
  // Values typed in one run stay in the form, so without this fill a customer or period from an
  // earlier test would still be there.
  CustomerReportDialog() { std::memset(FieldData(CustomerReportForm(), 1), ' ', kCustomerReportDataSize); }
  // The pick list hook is global as well; clearing it keeps one test's handler from answering F4
  // in the next.
  ~CustomerReportDialog() override { SetPickList(nullptr); }

  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(ScreenText(row));
    return rows;
  }
  // The newline after each row keeps a searched text from matching across the end of one row and
  // the start of the next.
  static std::string Screen() {
    std::string all;
    for (const auto& r : Rows()) all += r + "\n";
    return all;
  }
  // Writes the name past the form's input handling, so call it before RunCustomerReport. The
  // customer follows two dates of 8 bytes, hence offset 16, and is padded to 15 bytes with no
  // terminator.
  static void SetCustomer(std::string_view name) {
    std::string f = Field(name, 15);
    std::memcpy(FieldData(CustomerReportForm(), 1) + 16, f.data(), 15);
  }
  // The whole record as one string: 8 + 8 bytes of dates and 15 of customer make 31.
  static std::string Data() { return U(std::string(reinterpret_cast<char*>(FieldData(CustomerReportForm(), 1)), 31)); }

  // For Петров in June this gives sales of 25.50 and 4.50 against one payment of 5.50. The sale to
  // Иванов lies in May, so a June report for Петров must leave it out on both counts.
  void WriteJournals() {
    WriteDictionary({"Иванов", "Петров"});
    WriteFileBytes("SELL1.BAS", Records({Record("01.05.98", "Иванов", "10.00"), Record("15.06.98", "Петров", "25.50"),
                                         Record("16.06.98", "Петров", "4.50")}));
    WriteFileBytes("SELL2.BAS", Records({Record("20.06.98", "Петров", "5.50")}));
  }
};

TEST_F(CustomerReportDialog, TheFormShowsItsTitleFieldsAndButtons) {
  SetCustomer("Петров");
  struct Text {
    int col, row;
    const char* text;
  };
  // Column comes before row here, while ScreenText takes the row first. In the customer entry
  // column 41 is a blank, the 15 characters fill 42 to 56, 57 is blank and the arrow stands at 58.
  const Text texts[] = {
      {22, 7, "Выберите параметры отчета по Покупателю"},
      {22, 10, "Даты от:"},
      {41, 10, "   .  .   ↓"},  // the date being edited shows its stops
      {22, 12, "до:"},
      {41, 12, "          ↓"},
      {22, 14, "Покупатель(F4):"},
      {41, 14, " Петров          ↓"},
      {7, 17, " Краткий отчет "},
      {24, 17, " Полный отчет  "},
      {41, 17, "  Акт сверки   "},
      {58, 17, "     Выход     "},
  };
  std::vector<std::string> seen;
  // The capture has to be queued before the Esc keys, while the form is still up; after the run
  // its screen is gone.
  term.Action([&] {
    for (const Text& t : texts)
      seen.push_back(ScreenText(t.row, t.col, static_cast<int>(Cp(t.text).size())));
  });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  // Stops the test if the capture never ran, when the loop below would otherwise compare nothing
  // and pass.
  ASSERT_EQ(seen.size(), std::size(texts));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], texts[i].text);
  // Fields counts from 0, so index 2 is the customer, after the two dates; FieldData above counts
  // from 1.
  EXPECT_EQ(CustomerReportForm().Fields[2].Dictionary, &CustomersDictionary());
  EXPECT_EQ(CustomerReportForm().Fields[2].Kind, KindDictionary);
}

TEST_F(CustomerReportDialog, ShortThenFullReportInTheViewerAndTheDialogKeepsItsValues) {
  WriteJournals();
  SetCustomer("Петров");
  // Gives the screen a known content, so that the comparison at the end proves the dialog and both
  // viewers put back what they covered.
  ClearScreen(0x1720);
  Cells before = ScreenCells();

  std::string viewerShort, again, viewerFull, last;
  // Only digits are typed; the field supplies the stops, and 010698 is kept as 01.06.98.
  term.Type("010698");
  term.Key(keys::kEnter);
  term.Type("300698");
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);  // the customer field
  term.Key(keys::kEnter);  // " Краткий отчет "
  term.Action([&] { viewerShort = Screen(); });
  term.Key(keys::kEsc);
  term.Action([&] { again = Screen(); });
  // After the viewer closes the dialog starts again in its fields, not on the button last pressed,
  // so Esc is needed before the arrow key.
  term.Key(keys::kEsc);    // to the buttons
  term.Key(keys::kRight);  // " Полный отчет  "
  term.Key(keys::kEnter);
  term.Action([&] { viewerFull = Screen(); });
  term.Key(keys::kEsc);
  term.Action([&] { last = Screen(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  // An empty queue shows that the run took the expected path; leftover steps would mean that the
  // dialog ended early.
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(viewerShort.find("SELL_REP.TXT"), std::string::npos) << viewerShort;
  EXPECT_NE(viewerShort.find("Краткий отчет по покупателю"), std::string::npos) << viewerShort;
  EXPECT_NE(viewerShort.find("Покупатель: Петров"), std::string::npos) << viewerShort;
  EXPECT_NE(viewerShort.find("Даты от 01.06.1998 до 30.06.1998"), std::string::npos) << viewerShort;
  EXPECT_NE(again.find("Выберите параметры отчета по Покупателю"), std::string::npos) << again;
  EXPECT_NE(again.find(" 01.06.98 ↓"), std::string::npos) << again;
  EXPECT_NE(again.find(" 30.06.98 ↓"), std::string::npos) << again;
  EXPECT_NE(again.find(" Петров          ↓"), std::string::npos) << again;
  EXPECT_NE(viewerFull.find("Полный отчет по покупателю"), std::string::npos) << viewerFull;
  EXPECT_NE(viewerFull.find("15.06.98"), std::string::npos) << viewerFull;
  EXPECT_NE(last.find("Выберите параметры отчета по Покупателю"), std::string::npos) << last;
  EXPECT_EQ(Data(), "01.06.9830.06.98Петров         ");
  // The full report of the last run: two sales, one payment beside the first.
  EXPECT_EQ(ReportLines("SELL_REP.TXT").size(), 11u + 10u);
  // Screen saves must be paired with restores, here across two viewers and three showings of the
  // form; one left over would raise the depth above 1.
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(ScreenCells(), before);
}

TEST_F(CustomerReportDialog, WithoutACustomerTheDialogComesBackOnTheCustomerField) {
  WriteJournals();
  std::string message;
  // No cursor position is negative, so a capture that never ran cannot pass the checks below.
  int col = -1, row = -1;
  // Three Enters pass the two dates and the customer, all left blank. Blank dates are accepted, so
  // the missing customer is what gets reported.
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);  // " Краткий отчет "
  term.Action([&] { message = Screen(); });
  term.Key(keys::kEnter);  // closes the message
  term.Action([&] { col = CursorCol(), row = CursorRow(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(message.find("Не указан покупатель !"), std::string::npos) << message;
  // Column 42 is the first character of the customer entry, just after the blank at 41, and row 14
  // is its line.
  EXPECT_EQ(col, 42);
  EXPECT_EQ(row, 14);
  // The refusal comes before any report file is created.
  EXPECT_FALSE(FileExists("SELL_REP.TXT"));
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(CustomerReportDialog, TheDatesAreCheckedBeforeTheCustomer) {
  WriteJournals();
  std::string message;
  // The period runs backwards, from 31.12.98 to 01.01.98, and the customer is blank too. With both
  // mistakes present, the message shown tells which check runs first.
  term.Type("311298");
  term.Key(keys::kEnter);
  term.Type("010198");
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  term.Action([&] { message = Screen(); });
  term.Key(keys::kEnter);
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(message.find("Неверный диапазон дат !"), std::string::npos) << message;
  EXPECT_EQ(message.find("Не указан покупатель !"), std::string::npos) << message;
  EXPECT_FALSE(FileExists("SELL_REP.TXT"));
}

TEST_F(CustomerReportDialog, ACustomerWithoutMovementGivesNoDataAndTheDialogAgain) {
  WriteJournals();
  // Must follow WriteJournals, which writes a dictionary without Сидоров. The name is now known
  // but has no record in either journal.
  WriteDictionary({"Иванов", "Петров", "Сидоров"});
  SetCustomer("Сидоров");
  std::string message, again;
  term.Key(keys::kEsc);
  term.Key(keys::kRight);
  term.Key(keys::kEnter);  // " Полный отчет  "
  term.Action([&] { message = Screen(); });
  term.Key(keys::kEnter);
  term.Action([&] { again = Screen(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(message.find("Отсутствуют данные !"), std::string::npos) << message;
  EXPECT_NE(again.find("Выберите параметры отчета по Покупателю"), std::string::npos) << again;
  EXPECT_EQ(again.find("SELL_REP.TXT"), std::string::npos) << "no viewer";
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(CustomerReportDialog, TheExitButtonAndEscLeave) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "exit button" : "Esc");
    term.Key(keys::kEsc);
    if (byButton) {
      // The buttons form a ring: one step left of the first lands on the fourth, whose number the
      // form returns as Result.
      term.Key(keys::kLeft);  // from the first button round to "     Выход     "
      term.Key(keys::kEnter);
    } else {
      term.Key(keys::kEsc);
    }
    RunCustomerReport();
    // Checked in both passes, since keys left over from the first would be taken by the second.
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(CustomerReportForm().Result, byButton ? 4 : kFormEscaped);
  }
}

// F4 in the customer field opens the customers dictionary's pick list, and
// the word chosen there is the report's customer.
TEST_F(CustomerReportDialog, TheCustomerChosenInThePickListIsTheReportsCustomer) {
  WriteJournals();
  // Static so that the handler can set it without a capture. The assignment below is needed
  // because the initialiser runs only once, even if the test is repeated in the same process.
  static const DictionaryDescriptor* asked = nullptr;
  asked = nullptr;
  SetPickList([](const DictionaryDescriptor& dictionary, uint8_t* entry) {
    asked = &dictionary;
    std::string f = Field("Петров", 15);
    // The handler fills exactly the 15 bytes of the entry, padded and without a terminator, and
    // returns true to report a choice.
    std::memcpy(entry, f.data(), 15);
    return true;
  });
  std::string viewer;
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  // F4 leaves the cursor in the customer field, which is why one more Enter is needed to reach the
  // buttons.
  term.Key(keys::kF4);
  term.Key(keys::kEnter);  // from the customer field to the buttons
  term.Key(keys::kEnter);
  term.Action([&] { viewer = Screen(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_EQ(asked, &CustomersDictionary());
  EXPECT_NE(viewer.find("Покупатель: Петров"), std::string::npos) << viewer;
}

// "Акт сверки": the firm's name asked the first time and kept, offered again
// the next time, and the statement shown in the viewer.
TEST_F(CustomerReportDialog, TheStatementButtonAsksTheFirmOnceAndShowsTheStatement) {
  WriteJournals();
  SetCustomer("Петров");
  std::string asked, viewer, askedAgain, second;
  term.Key(keys::kEsc);    // to the buttons
  term.Key(keys::kRight);
  term.Key(keys::kRight);  // "  Акт сверки   "
  term.Key(keys::kEnter);
  term.Action([&] { asked = Screen(); });
  term.Type("ООО Вектор");
  term.Key(keys::kEnter);  // to the buttons
  term.Key(keys::kEnter);  // "   Записать    "
  term.Action([&] { viewer = Screen(); });
  term.Key(keys::kEsc);
  // The customer was kept from the first pass, so the script goes straight to the buttons and two
  // steps right to the statement again.
  term.Key(keys::kEsc);    // the form again: to its buttons
  term.Key(keys::kRight);
  term.Key(keys::kRight);
  term.Key(keys::kEnter);
  term.Action([&] { askedAgain = Screen(); });
  // Nothing is typed this time, so the name offered must already be in the field for the second
  // statement to appear.
  term.Key(keys::kEsc);    // the name as it is: to the buttons
  term.Key(keys::kEnter);
  term.Action([&] { second = Screen(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunCustomerReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(asked.find("Наименование нашей фирмы"), std::string::npos) << asked;
  EXPECT_NE(viewer.find("AKT.TXT"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("Акт сверки взаимных расчетов"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("между ООО Вектор"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("и Петров"), std::string::npos) << viewer;
  EXPECT_NE(askedAgain.find("ООО Вектор"), std::string::npos) << askedAgain;
  EXPECT_NE(second.find("Акт сверки взаимных расчетов"), std::string::npos) << second;
  // The file holds the name as one line, still single after the second pass confirmed the same
  // name.
  EXPECT_EQ(U(ReadFileBytes("FIRM.CFG")), "ООО Вектор\r\n");
  // Петров: 25.50 and 4.50 sold, 5.50 paid.
  std::vector<std::string> lines = ReportLines("AKT.TXT");
  // Guards the index 14 used below. The figures there follow from the journals: 25.50 + 4.50 =
  // 30.00 sold, and 30.00 - 5.50 = 24.50 still owed.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_NE(U(lines[14]).find("Обороты за период"), std::string::npos) << U(lines[14]);
  EXPECT_NE(U(lines[14]).find("30.00"), std::string::npos) << U(lines[14]);
  EXPECT_NE(U(lines[14]).find("24.50"), std::string::npos) << U(lines[14]);
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

}  // namespace
}  // namespace debitor::test
