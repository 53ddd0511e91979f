/*
 * Holds the table that both the help text and the check of the command line are made from. A row's
 * synopsis is read as a small grammar, so its wording decides what is accepted, and the row's
 * function is called with the checked arguments. Reports share one function between their "report"
 * and "print report" rows; the command's words in the Invocation tell the two apart.
 */
#include "cli/commands.h"

#include "cli/aging_command.h"
#include "cli/exports.h"
#include "cli/log_commands.h"
#include "cli/print_command.h"
#include "cli/reports.h"

namespace debitor {

namespace {

// The order of the rows is the order in the help; matching prefers the row with more words, so
// "print FILE" may stand anywhere. Value names carry meaning: DATE and F are checked, and an
// option's FILE is made absolute. Others, such as LIST, N or BOOK, reach the function as given, as
// does the operand FILE of "print", so their checks belong there. Up to the first " [" the
// synopsis is also the command's heading in the help.
constexpr Command kCommands[] = {
    {"report all-customers [--from DATE] [--to DATE] [--format F] [--output FILE]",
     "every customer's balance at the start of the period, turnovers and balance at its end",
     &RunAllCustomersCommand},
    {"report customer NAME [--from DATE] [--to DATE] [--full] [--format F] [--output FILE]",
     "one customer's balances and turnovers (--full: with every sale and payment, in txt)",
     &RunCustomerCommand},
    {"report aging [--as-of DATE] [--buckets LIST] [--format F] [--output FILE]",
     "the aged receivables as of a date (today by default): each customer's balance, advance and what is open "
     "in each bucket of days (--buckets, 30,60,90,180 by default)",
     &RunAgingCommand},
    {"report statement NAME [--from DATE] [--to DATE] [--firm NAME] [--format F] [--output FILE]",
     "one customer's reconciliation statement: the opening balance, every sale and payment of the period in "
     "date order with the running balance, the turnovers, the closing balance in figures and words (our firm's "
     "name from --firm, else FIRM.CFG of the data directory)",
     &RunStatementCommand},
    {"export sales|payments|customers|goods|payment-forms [--format F] [--output FILE]",
     "a journal (date, document, customer, item, amount) or a dictionary (name) as it stands, in file order",
     &RunExport},
    {"log [--from DATE] [--to DATE] [--book BOOK] [--verify] [--format F] [--output FILE]",
     "the change log: who changed which record of which book when, and how it was (--verify: the log's chain "
     "and the books against it)",
     &RunLog},
    {"print report all-customers [--from DATE] [--to DATE] [--printer NAME] [--copies N]",
     "the all-customers report printed (see print FILE)", &RunAllCustomersCommand},
    {"print report customer NAME [--from DATE] [--to DATE] [--full] [--printer NAME] [--copies N]",
     "the customer report printed (see print FILE)", &RunCustomerCommand},
    {"print FILE [--printer NAME] [--copies N]",
     "a text file printed: as a PDF where the printer takes PDF, else its bytes and a form feed",
     &RunPrintFile},
    {"check", "the books' integrity, one line per finding (for cron): exit 0 when sound, 1 otherwise", &RunCheck},
    {"backup list", "the snapshots of the books in backup/, newest first: name, date, size, record counts",
     &RunBackupList},
    {"backup restore NAME --to DIR", "the books of snapshot NAME, byte for byte, into DIR (which holds no books)",
     &RunBackupRestore},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace debitor
