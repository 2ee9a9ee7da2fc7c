// The open output streams of a population run ("error.dat" and, unless OUTPUT is 0, "data0.dat",
// "data1.dat", "data2.dat"): opened truncated as regular files, each over its descriptor so that
// the bytes written through it are counted and summed as they go (summing costs far less than
// formatting them), flushed and synced for a checkpoint, and checked against what the run wrote.
// Writes only the outputs; owns the streams of runstate while they are open.
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"
#include "run/cpfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"
#include "run/textfile.h"

namespace {

output_file outputs[NFILES] = {{-1, 0, CONTENT_SUM_START}, {-1, 0, CONTENT_SUM_START},
                               {-1, 0, CONTENT_SUM_START}, {-1, 0, CONTENT_SUM_START}};

// The stream's writes: every byte to the file, the count and the sum over those written.
ssize_t write_output(void* cookie, const char* buf, size_t n) {
  output_file* o = static_cast<output_file*>(cookie);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(o->fd, buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  o->sum = content_sum(o->sum, buf, done);
  o->written += static_cast<long long>(done);
  return static_cast<ssize_t>(done);  // fewer than n: the stream marks the error
}

int close_output(void* cookie) {
  output_file* o = static_cast<output_file*>(cookie);
  const int r = o->fd >= 0 ? ::close(o->fd) : 0;
  o->fd = -1;
  return r;
}

}  // namespace

FILE** stream_of(int i) {
  static FILE** const s[NFILES] = {&fp_data0, &fp_data1, &fp_data2, &fp_err};
  return s[i];
}

const output_file& output_written(int i) { return outputs[i]; }

int sync_outputs() {
  for (int i : {3, 0, 1, 2}) {
    FILE* s = *stream_of(i);
    if (s == nullptr) continue;
    if (std::fflush(s) != 0 || std::ferror(s) != 0 || ::fsync(outputs[i].fd) != 0) {
      log_file_error("write", out_name[i]);
      return -1;
    }
  }
  return 0;
}

int outputs_as_written() {
  for (int i : {3, 0, 1, 2}) {
    FILE* s = *stream_of(i);
    if (s == nullptr) continue;
    struct stat by_name, open_file;
    const bool found = ::stat(out_name[i], &by_name) == 0;
    if (!found && errno != ENOENT) {
      log_file_error("measure", out_name[i]);
      return -1;
    }
    if (!found || !S_ISREG(by_name.st_mode)) {
      // The stream is open, so a missing output would lose its records.
      log_file_error("read", out_name[i], "missing or not a regular file");
      return -1;
    }
    if (::fstat(outputs[i].fd, &open_file) != 0) {
      log_file_error("measure", out_name[i]);
      return -1;
    }
    if (by_name.st_dev != open_file.st_dev || by_name.st_ino != open_file.st_ino) {
      log_file_error("append", out_name[i], "it is no longer the file the run writes to (replaced)");
      return -1;
    }
    if (by_name.st_size != outputs[i].written) {
      log_written_mismatch(out_name[i], static_cast<long long>(by_name.st_size), outputs[i].written);
      return -1;
    }
  }
  return 0;
}

int open_outputs() {
  for (int i : {3, 0, 1, 2}) {
    if (i < 3 && OUTPUT == 0) continue;
    // A regular file only: the checkpoints copy the outputs back, which a pipe or a device
    // would block or swallow.
    std::string why;
    const int fd = open_regular_for_write_fd(out_name[i], false, &why);
    if (fd < 0) {
      log_file_error("open", out_name[i], why.c_str());
      return -1;
    }
    // The sum of what the run writes goes on from that of the accumulator it will be appended to.
    output_file& o = outputs[i];
    o = output_file{fd, 0, last_cp.sum[i]};
    static const cookie_io_functions_t io = {nullptr, write_output, nullptr, close_output};
    FILE* f = ::fopencookie(&o, "w", io);
    if (f == nullptr) {
      log_file_error("open", out_name[i]);
      ::close(fd);
      o.fd = -1;
      return -1;
    }
    *stream_of(i) = f;
  }
  return 0;
}

void abandon_outputs() {
  for (int i = 0; i < NFILES; ++i) {
    FILE** s = stream_of(i);
    if (*s == nullptr) continue;
    ::close(outputs[i].fd);
    outputs[i].fd = -1;
    std::fclose(*s);
    *s = nullptr;
  }
}

int close_outputs() {
  int r = 0;
  for (int i : {0, 1, 2, 3}) {
    FILE** s = stream_of(i);
    if (*s == nullptr) continue;
    bool ok = std::fflush(*s) == 0 && std::ferror(*s) == 0;
    if (!ok) log_file_error("write", out_name[i]);
    if (std::fclose(*s) != 0 && ok) {
      log_file_error("close", out_name[i]);
      ok = false;
    }
    *s = nullptr;
    if (!ok) r = -1;
  }
  return r;
}
