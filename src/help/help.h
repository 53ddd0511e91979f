// The help: its text written into SELLSMEN.HLP and shown in the viewer.
#pragma once

namespace debitor {

void ShowHelp();

}  // namespace debitor
