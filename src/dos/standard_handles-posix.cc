#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "dos/standard_handles.h"

namespace dos {

void ReserveStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

void FailWritesToClosedPipes() {
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace dos
