// Safe opening of the run's files: opened without blocking (a FIFO with no writer or reader),
// refused unless regular; small input files read to at most their limit.
#include "run/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int open_regular_for_read(const char* name, long long* size, std::string* why) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = NOT_REGULAR;
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  *size = static_cast<long long>(st.st_size);
  return fd;
}

int open_regular_for_write_fd(const char* name, bool append, std::string* why) {
  // Not even opened when it exists as something else: opening a device can act on it.
  struct stat before;
  if (::stat(name, &before) == 0 && !S_ISREG(before.st_mode)) {
    *why = NOT_REGULAR;
    return -1;
  }
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = NOT_REGULAR;
    ::close(fd);
    return -1;
  }
  // Truncated only now that it is known to be a regular file.
  if (!append && ::ftruncate(fd, 0) != 0) {
    *why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FILE* open_regular_for_write(const char* name, const char* mode, std::string* why) {
  const int fd = open_regular_for_write_fd(name, mode[0] == 'a', why);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) {
    *why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

int read_text_file(const char* name, size_t limit, std::string* text, std::string* why) {
  text->clear();
  long long size = 0;
  const int fd = open_regular_for_read(name, &size, why);
  if (fd < 0) return errno == ENOENT ? 1 : -1;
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
