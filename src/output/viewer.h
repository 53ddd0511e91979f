// The report viewer: a text file of fixed-length lines shown full screen,
// scrolled, and printed from there (output/printing.h).
#pragma once

#include <string_view>

namespace debitor {

// Shows the file (a bare name) under the title (CP866) until the operator leaves.
void ViewTextFile(std::string_view fileName, std::string_view title);

}  // namespace debitor
