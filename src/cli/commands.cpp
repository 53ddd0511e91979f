#include "cli/commands.h"

#include "cli/exports.h"
#include "cli/reports.h"

namespace debitor {

namespace {

constexpr Command kCommands[] = {
    {"report all-customers [--from DATE] [--to DATE] [--format F] [--output FILE]",
     "every customer's balance at the start of the period, turnovers and balance at its end",
     &RunAllCustomersCommand},
    {"report customer NAME [--from DATE] [--to DATE] [--full] [--format F] [--output FILE]",
     "one customer's balances and turnovers (--full: with every sale and payment, in txt)",
     &RunCustomerCommand},
    {"export sales|payments|customers|goods|payment-forms [--format F] [--output FILE]",
     "a journal (date, document, customer, item, amount) or a dictionary (name) as it stands, in file order",
     &RunExport},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace debitor
