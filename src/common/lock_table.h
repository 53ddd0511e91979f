// The system's table of file locks (/proc/locks), read to tell which
// process holds a lock that this one was refused.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace debitor {

// The process holding a whole-file lock (flock) of the file dev:ino, as the
// system's lock table lists it (`table` is the text of /proc/locks); 0 when
// none is listed or the holder is not visible from here.
pid_t FindFlockHolder(std::string_view table, dev_t dev, ino_t ino);
// The same, from /proc/locks itself.
pid_t FindFlockHolder(dev_t dev, ino_t ino);

}  // namespace debitor
