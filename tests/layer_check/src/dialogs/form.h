// An include that runs down the graph: allowed.
#pragma once
#include "console/screen.h"
