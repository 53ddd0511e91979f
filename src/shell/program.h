// The main program: start-up, the main menu loop and shut-down.
#pragma once

namespace debitor {

// Runs the whole program on the installed platform; gives the exit code.
int RunProgram();

}  // namespace debitor
