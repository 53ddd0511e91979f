// The key names for everything above the console: the one key table is the
// platform's (platform/keys.h), where the terminal decoder needs it too; the
// layers above reach it through the console, never through the platform.
#pragma once

#include "platform/keys.h"
