// Unnamed temporary files for work that must not leave a file behind nor
// touch the current directory (the command line's work beside the books).
#pragma once

#include "files/file_services.h"

namespace debitor {

// A new empty file for reading and writing in the system's temporary
// directory ($TMPDIR, else /tmp) that has no name: it is gone when closed.
// The handle is stored only on success.
bool FileCreateTemporary(FileHandle& handle);

}  // namespace debitor
