// The report viewer: a text file of fixed-length lines shown full screen,
// scrolled, and printed from there.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_services.h"

namespace debitor {

// Shows the file (a bare name) under the title (CP866) until the operator leaves.
void ViewTextFile(std::string_view fileName, std::string_view title);

// Copies the file from its current position to the printer, then a form feed.
bool PrintTextFile(FileHandle handle, uint16_t blockLength);

}  // namespace debitor
