// The dictionary window: one dictionary shown as a scrolling pick list with
// six buttons (choose, delete, edit, add, print, exit).  The same window
// serves the three dictionaries; each is described by its descriptor.
#pragma once

#include <cstdint>

namespace debitor {

struct DictionaryDescriptor;

// Runs the window over the dictionary's file.  1 when a word was chosen, its
// 15 bytes then in chosen; 0 otherwise (chosen untouched).  The screen is as
// before the call.
int RunDictionary(const DictionaryDescriptor& dictionary, uint8_t* chosen);

// Makes the window the form engine's pick list for dictionary-bound fields.
void InstallDictionaryPickList();

}  // namespace debitor
