// Stands in for flock() the way a file system without locks answers it.  The
// lock test preloads it into the program (LD_PRELOAD) to see the program
// start with a warning on such a directory.
#include <cerrno>

extern "C" int flock(int fd, int operation);

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
