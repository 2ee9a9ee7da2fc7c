// The BOINC library's files looked at before it starts (what each kind of file is taken for,
// links followed as the run's own are), and the directory's lock taken the library's way: held
// by another process it is found, taken it shuts every other process out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "run/libfiles.h"
#include "support/e2e.h"

namespace {

// Whether a process other than this one can write-lock the whole of name as the library does
// (a child process tries).
bool another_process_can_lock(const char* name) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(name, O_WRONLY);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    _exit(fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 0 : 1);
  }
  int st = 0;
  return pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

TEST(LibraryFiles, OnlyRegularFilesOrLinksToThemOrToNothing) {
  struct Case {
    const char* what;
    const char* name;   // the file made, nullptr for none
    const char* link;   // made as a link to this, nullptr for what `kind` says
    char kind;          // 'f' regular file, 'p' FIFO, 'd' directory
    const char* found;  // the file named, nullptr for none
    const char* why;
  };
  const Case cases[] = {
      {"no file of the library", nullptr, nullptr, 'f', nullptr, ""},
      {"a regular lock", "boinc_lockfile", nullptr, 'f', nullptr, ""},
      {"a FIFO of the standard error", "stderr.txt", nullptr, 'p', "stderr.txt", "is not a regular file"},
      {"a FIFO of the finish mark", "boinc_finish_called", nullptr, 'p', "boinc_finish_called",
       "is not a regular file"},
      {"a directory of the task settings", "init_data.xml", nullptr, 'd', "init_data.xml", "is not a regular file"},
      {"a link to a regular file", "stderr.txt", "param.in", 'f', nullptr, ""},
      {"a link to nothing (made through it)", "boinc_lockfile", "elsewhere", 'f', nullptr, ""},
      {"a link to a device", "boinc_mmap_file", "/dev/zero", 'f', "boinc_mmap_file", "is not a regular file"},
      {"a link to itself", "boinc_temporary_exit", "boinc_temporary_exit", 'f', "boinc_temporary_exit",
       "is a link that cannot be followed (Too many levels of symbolic links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("libfiles");
    write_file(".", "param.in", "SET idum -5\n");
    if (c.name != nullptr && c.link != nullptr) {
      ASSERT_EQ(::symlink(c.link, c.name), 0);
    } else if (c.name != nullptr && c.kind == 'p') {
      ASSERT_EQ(::mkfifo(c.name, 0644), 0);
    } else if (c.name != nullptr && c.kind == 'd') {
      ASSERT_EQ(::mkdir(c.name, 0755), 0);
    } else if (c.name != nullptr) {
      write_file(".", c.name, "");
    }
    std::string why;
    const char* found = unusable_library_file(&why);
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr) << found;
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.found);
      EXPECT_EQ(why, c.why);
    }
    EXPECT_FALSE(file_exists(".", "elsewhere"));  // looked at, never opened
  }
}

TEST(LibraryFiles, TheLockOfAnotherProcessIsFoundAndOursShutsOthersOut) {
  scoped_workdir w("libfiles");
  EXPECT_TRUE(started_by_hand());
  write_file(".", "boinc_lockfile", "");
  // Another process holds the lock until told to let go.
  int go[2];
  int ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = ::open("boinc_lockfile", O_WRONLY);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    _exit(::read(go[0], &c, 1) == 1 ? 0 : 1);
  }
  ASSERT_GT(holder, 0);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::string why;
  EXPECT_EQ(take_directory_lock(&why), LOCK_HELD);
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  int st = 0;
  ASSERT_EQ(waitpid(holder, &st, 0), holder);
  EXPECT_EQ(take_directory_lock(&why), LOCK_TAKEN) << why;
  EXPECT_FALSE(another_process_can_lock("boinc_lockfile"));
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
  write_file(".", "init_data.xml", "<app_init_data>\n</app_init_data>\n");
  EXPECT_FALSE(started_by_hand());
}
