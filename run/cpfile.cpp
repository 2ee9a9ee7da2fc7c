// File operations of checkpoint and restart: sizes, removals, durable writes and renames,
// content sums of whole files and the copies between the outputs and their accumulators. Reads
// and writes only the files it is given (the accumulators, outputs and records of run/cpfile.h),
// syncing what it writes; logs every failure with the file named.
#include "run/cpfile.h"
#include "run/checkpoint_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "run/log.h"
#include "run/textfile.h"

// Index i pairs an output with its accumulator. Index 3, the error file, is the one copied even
// when OUTPUT is 0.
const char* const out_name[NFILES] = {"data0.dat", "data1.dat", "data2.dat", "error.dat"};
const char* const acc_name[NFILES] = {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"};

// stat follows links. A missing file measures 0, the same as an empty one, so an accumulator never
// created matches a checkpoint size of 0.
long long file_size(const char* name) {
  struct stat st;
  if (::stat(name, &st) == 0) return static_cast<long long>(st.st_size);
  if (errno == ENOENT) return 0;
  log_file_error("measure", name);
  return -1;
}

// A file already gone counts as removed, so an interrupted cleaning can be repeated to the same
// end.
int remove_file(const char* name) {
  if (std::remove(name) == 0 || errno == ENOENT) return 0;
  log_file_error("remove", name);
  return -1;
}

// Syncing the directory makes the renames and removals before it durable. EINVAL is accepted
// because fsync gives it where the descriptor does not support syncing.
int sync_dir() {
  const int fd = ::open(".", O_RDONLY);
  if (fd < 0) {
    log_file_error("open", ".");
    return -1;
  }
  const int r = ::fsync(fd);
  ::close(fd);
  if (r != 0 && errno != EINVAL) {
    log_file_error("sync", ".");
    return -1;
  }
  return 0;
}

// Closes f on every path. A close error is logged only when flush, error flag and fsync passed, so
// one failure logs once.
int finish_file(FILE* f, const char* name) {
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0 && ::fsync(fileno(f)) == 0;
  if (!ok) log_file_error("write", name);
  if (std::fclose(f) != 0 && ok) {
    log_file_error("close", name);
    ok = false;
  }
  return ok ? 0 : -1;
}

FILE* open_for_write(const char* name, const char* mode) {
  std::string why;
  FILE* f = open_regular_for_write(name, mode, &why);
  if (f == nullptr) log_file_error("open", name, why.c_str());
  return f;
}

// Replaces name with text. A short write closes the file unsynced and returns -1.
int write_synced(const char* name, const std::string& text) {
  FILE* f = open_for_write(name, "w");
  if (f == nullptr) return -1;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    log_file_error("write", name);
    std::fclose(f);
    return -1;
  }
  return finish_file(f, name);
}

// The rename replaces name whole. The directory sync then makes that replacement survive a crash;
// this is the commit of a record.
int commit_file(const char* tmp, const char* name) {
  if (std::rename(tmp, name) != 0) {
    log_file_error("rename", tmp);
    return -1;
  }
  return sync_dir();
}

// Returns 1 when the first n bytes were summed (n = 0 at once, with the start value), 0 when the
// file is missing or ends before n bytes, and -1 on an open or read error with why set.
// Interrupted reads retry.
int sum_of_prefix(const char* name, long long n, unsigned long long* sum, std::string* why) {
  *sum = CONTENT_SUM_START;
  if (n == 0) return 1;
  long long size = 0;
  const int fd = open_regular_for_read(name, &size, why);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  char buf[65536];
  long long left = n;
  while (left > 0) {
    const ssize_t got = ::read(fd, buf, static_cast<size_t>(std::min<long long>(left, sizeof buf)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) *why = std::strerror(errno);
    if (got <= 0) break;
    *sum = content_sum(*sum, buf, static_cast<size_t>(got));
    left -= got;
  }
  ::close(fd);
  if (left > 0 && !why->empty()) return -1;
  return left == 0 ? 1 : 0;
}

// lstat does not follow links, so a dangling link counts as present.
int file_present(const char* name) {
  struct stat st;
  if (::lstat(name, &st) == 0) return 1;
  if (errno == ENOENT) return 0;
  log_file_error("find", name);
  return -1;
}

void log_written_mismatch(const char* name, long long holds, long long written) {
  char why[200];
  std::snprintf(why, sizeof why, "it holds %lld bytes, not the %lld the run has written to it", holds, written);
  log_file_error("append", name, why);
}

// Copies only the size src had when opened, so bytes written after that are not taken. With wrote
// given, that size must equal the bytes the run wrote, and NULs are refused. The sum continues
// from the caller's value.
int copy_file(const char* src, const char* dst, const char* mode, unsigned long long* sum, const output_file* wrote) {
  const long long written = wrote != nullptr ? wrote->written : -1;
  std::string why;
  long long size = 0;
  const int in = open_regular_for_read(src, &size, &why);
  if (in < 0) {
    const int e = errno;
    if (e == ENOENT) {
      log_msg("gw_cpfile: source file \"%s\" not present\n", src);
      return 1;
    }
    if (why == NOT_REGULAR) {
      log_msg("gw_cpfile: source file \"%s\" is not a regular file: not copied\n", src);
      return 1;
    }
    log_file_error("read", src, why.c_str());
    return -1;
  }
  if (written >= 0 && size != written) {
    ::close(in);
    log_written_mismatch(src, size, written);
    return -1;
  }
  FILE* out = open_for_write(dst, mode);
  if (out == nullptr) {
    ::close(in);
    return -1;
  }
  char buf[65536];
  long long left = size;
  bool ok = true;
  while (left > 0) {
    const ssize_t got = ::read(in, buf, static_cast<size_t>(std::min<long long>(left, sizeof buf)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      log_file_error("read", src);
      ok = false;
    }
    if (got <= 0) break;
    // Records hold no NUL, so a NUL means the file was cut and written on past a hole. Example: a
    // NUL at offset 40 of the first buffer reports byte 40.
    const char* nul = written >= 0 ? static_cast<const char*>(std::memchr(buf, '\0', static_cast<size_t>(got))) : nullptr;
    if (nul != nullptr) {
      char gap[160];
      std::snprintf(gap, sizeof gap, "byte %lld is a NUL, which no record holds: it was cut while the run wrote to it",
                    size - left + static_cast<long long>(nul - buf));
      log_file_error("append", src, gap);
      ok = false;
      break;
    }
    if (std::fwrite(buf, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
      log_file_error("write", dst);
      ok = false;
      break;
    }
    if (sum != nullptr) *sum = content_sum(*sum, buf, static_cast<size_t>(got));
    left -= got;
  }
  // The file ended before the size seen at open, so it shrank while being read.
  if (ok && written >= 0 && left > 0) {
    log_written_mismatch(src, size - left, written);
    ok = false;
  }
  if (ok && wrote != nullptr && *sum != wrote->sum) {
    log_file_error("append", src, "its content is not what the run wrote to it (changed in place)");
    ok = false;
  }
  ::close(in);
  if (!ok) {
    std::fclose(out);
    return -1;
  }
  if (finish_file(out, dst) != 0) return -1;
  log_msg("gw_cpfile: %s %s to %s\n", src, std::strcmp(mode, "w") == 0 ? "copied" : "appended", dst);
  return 0;
}

// The same copy with no sum kept and no written-bytes checks.
int gw_cpfile(const char* src, const char* dst, const char* mode) { return copy_file(src, dst, mode, nullptr); }
