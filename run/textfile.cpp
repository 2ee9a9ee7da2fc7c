// Bounded reading of small input files: opened without blocking (a FIFO with no writer),
// refused unless regular, read to at most the limit.
#include "run/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int read_text_file(const char* name, size_t limit, std::string* text, std::string* why) {
  text->clear();
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 1;
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    ::close(fd);
    return -1;
  }
  char buf[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    if (text->size() + static_cast<size_t>(got) > limit) {
      *why = "larger than " + std::to_string(limit) + " bytes";
      ::close(fd);
      return -1;
    }
    text->append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  return 0;
}
