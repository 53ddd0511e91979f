#include "cli/commands.h"

#include "cli/exports.h"

namespace debitor {

namespace {

constexpr Command kCommands[] = {
    {"export sales|payments|customers|goods|payment-forms [--format F] [--output FILE]",
     "a journal (date, document, customer, item, amount) or a dictionary (name) as it stands, in file order",
     &RunExport},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace debitor
