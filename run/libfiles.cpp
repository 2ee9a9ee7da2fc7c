// The BOINC library's files in the working directory and its lock, before the library starts:
// looked at with lstat and stat only, and the lock taken with fcntl as the library takes it.
// Owns the descriptor that holds the lock.
#include "run/libfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* LOCK_FILE = "boinc_lockfile";
constexpr const char* INIT_DATA_FILE = "init_data.xml";

// Every file of the working directory that the library opens: its standard error, the task's
// settings (read at its start and again when the client asks), the lock, the memory shared
// with a client, and the marks of a finished run and of a temporary exit (written at the end).
constexpr const char* LIBRARY_FILES[] = {"stderr.txt", INIT_DATA_FILE, LOCK_FILE, "boinc_mmap_file",
                                         "boinc_finish_called", "boinc_temporary_exit"};

// Kept open for the whole process: closing any descriptor of the file would drop the process's
// lock, the library's included.
int lock_fd = -1;

}  // namespace

const char* unusable_library_file(std::string* why) {
  for (const char* name : LIBRARY_FILES) {
    struct stat st;
    if (::lstat(name, &st) != 0) {
      if (errno == ENOENT) continue;
      *why = std::string("cannot be looked at (") + std::strerror(errno) + ")";
      return name;
    }
    // A link to nothing: the library makes its file through it, as the run makes its outputs.
    if (S_ISLNK(st.st_mode) && ::stat(name, &st) != 0) {
      if (errno == ENOENT) continue;
      *why = std::string("is a link that cannot be followed (") + std::strerror(errno) + ")";
      return name;
    }
    if (!S_ISREG(st.st_mode)) {
      *why = "is not a regular file";
      return name;
    }
  }
  return nullptr;
}

dir_lock take_directory_lock(std::string* why) {
  // Without blocking: a FIFO put in its place since it was looked at fails to open.
  const int fd = ::open(LOCK_FILE, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0664);
  if (fd < 0) {
    *why = std::string("cannot open \"") + LOCK_FILE + "\": " + std::strerror(errno);
    return LOCK_FAILED;
  }
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  if (::fcntl(fd, F_SETLK, &whole) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EACCES || e == EAGAIN) return LOCK_HELD;
    *why = std::string("cannot lock \"") + LOCK_FILE + "\": " + std::strerror(e);
    return LOCK_FAILED;
  }
  lock_fd = fd;
  return LOCK_TAKEN;
}

bool started_by_hand() {
  struct stat st;
  return ::stat(INIT_DATA_FILE, &st) != 0;
}
