// An include that runs up the graph: the console does not link the dialogs.
#pragma once
#include "dialogs/form.h"
