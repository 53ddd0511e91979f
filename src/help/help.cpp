// PLACEHOLDER until the help is built.
#include "help/help.h"

namespace debitor {

void ShowHelp() {}

}  // namespace debitor
