#include "platform/backend.h"

namespace debitor {

namespace {
Platform g_platform;
}

Platform& Plat() { return g_platform; }
void SetPlatform(const Platform& platform) { g_platform = platform; }

}  // namespace debitor
