// Checkpoint and restart of a population run. Records reach the accumulators in whole
// checkpoints only: outputs and accumulators are synced to the disk, the accumulator sizes
// are recorded, and "checkpoint.dat" is replaced atomically as the commit point; a restart
// cuts the accumulators back to the sizes recorded for the checkpoint it finds. The final
// cleaning leaves a synced completion record before the checkpoint goes.
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"

int cp_stop_make_after = 0;
int cp_stop_clean_after = 0;

namespace {

constexpr int NFILES = 4;
// Output files and their accumulators, in the order of the copies: data0, data1, data2, error.
const char* const out_name[NFILES] = {"data0.dat", "data1.dat", "data2.dat", "error.dat"};
const char* const acc_name[NFILES] = {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"};
const char* const CP_FILE = "checkpoint.dat";
const char* const CP_NEW = "checkpoint.dat.new";
const char* const SIZES_FILE = "checkpoint.sizes";
const char* const SIZES_NEW = "checkpoint.sizes.new";
const char* const DONE_FILE = "finished.dat";

// One checkpoint as the size record names it: system index, draw count, accumulator sizes.
struct cp_sizes {
  int j;
  long long pp;
  long long size[NFILES];
};

// The last complete checkpoint of this process (j -1: none yet).
cp_sizes last_cp = {-1, 0, {0, 0, 0, 0}};
// Result of the cleaning that read_checkpoint runs when there is no checkpoint.
int clean_status = 0;

FILE** stream_of(int i) {
  static FILE** const s[NFILES] = {&fp_data0, &fp_data1, &fp_data2, &fp_err};
  return s[i];
}

// Size of a file in bytes; 0 when it does not exist, -1 on another failure.
long long file_size(const char* name) {
  struct stat st;
  if (::stat(name, &st) == 0) return static_cast<long long>(st.st_size);
  if (errno == ENOENT) return 0;
  log_file_error("measure", name);
  return -1;
}

// Removes a file; a missing file is no error.
int remove_file(const char* name) {
  if (std::remove(name) == 0 || errno == ENOENT) return 0;
  log_file_error("remove", name);
  return -1;
}

// Makes renames and removals in the working directory durable.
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

// Flushes a stream, syncs it to the disk and closes it; -1 when any byte may be lost.
int finish_file(FILE* f, const char* name) {
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0 && ::fsync(fileno(f)) == 0;
  if (!ok) log_file_error("write", name);
  if (std::fclose(f) != 0 && ok) {
    log_file_error("close", name);
    ok = false;
  }
  return ok ? 0 : -1;
}

// Writes text to a new file and syncs it to the disk.
int write_synced(const char* name, const char* text) {
  FILE* f = std::fopen(name, "w");
  if (f == nullptr) {
    log_file_error("open", name);
    return -1;
  }
  if (std::fputs(text, f) == EOF) {
    log_file_error("write", name);
    std::fclose(f);
    return -1;
  }
  return finish_file(f, name);
}

// Renames tmp over name, durably.
int commit_file(const char* tmp, const char* name) {
  if (std::rename(tmp, name) != 0) {
    log_file_error("rename", tmp);
    return -1;
  }
  return sync_dir();
}

// Reads the size record; returns the number of whole entries read (0 when there is no
// file). Each entry is six decimal integers: j, pp and the four accumulator sizes.
int read_sizes(cp_sizes* e, int max, bool* present) {
  *present = false;
  FILE* f = std::fopen(SIZES_FILE, "r");
  if (f == nullptr) return 0;
  *present = true;
  std::string text;
  char buf[1024];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  const char* p = text.c_str();
  int k = 0;
  while (k < max) {
    long long v[6];
    int m = 0;
    for (; m < 6; ++m) {
      char* end = nullptr;
      errno = 0;
      v[m] = std::strtoll(p, &end, 10);
      if (end == p || errno == ERANGE) break;
      p = end;
    }
    if (m < 6 || v[0] < INT_MIN || v[0] > INT_MAX) break;
    e[k].j = static_cast<int>(v[0]);
    e[k].pp = v[1];
    for (int i = 0; i < NFILES; ++i) e[k].size[i] = v[2 + i];
    ++k;
  }
  return k;
}

void format_sizes(char* buf, size_t len, const cp_sizes& e) {
  std::snprintf(buf, len, "%d %lld %lld %lld %lld %lld\n", e.j, e.pp, e.size[0], e.size[1], e.size[2],
                e.size[3]);
}

// Removes a checkpoint that does not count, then its accumulators and size record.
int discard_accumulators() {
  if (remove_file(CP_FILE) != 0 || remove_file(CP_NEW) != 0 || sync_dir() != 0) return -1;
  int r = 0;
  for (int i = 0; i < NFILES; ++i) r |= remove_file(acc_name[i]);
  r |= remove_file(SIZES_FILE);
  r |= remove_file(SIZES_NEW);
  return r != 0 ? -1 : sync_dir();
}

// 1 when the file exists, 0 when it does not, -1 (logged) when that cannot be told.
int file_present(const char* name) {
  struct stat st;
  if (::stat(name, &st) == 0) return 1;
  if (errno == ENOENT) return 0;
  log_file_error("find", name);
  return -1;
}

// The cleaning; the final one of a run records the finished run (system j, draw count iidd)
// in the completion record before the checkpoint goes.
int clean(bool final, int j, long long iidd) {
  log_msg("cleaning checkpoints\n");
  // Steps 1 to 4: the outputs get the whole run back; "checkpoint.dat" still names the last
  // checkpoint, so an interruption here repeats the copies at the restart.
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    if (gw_cpfile(acc_name[i], out_name[i], "w") < 0) return -1;
    if (cp_stop_clean_after == 1 + i) return 2;
  }
  // Step 5: the outputs are final and synced; the completion record makes that durable, so a
  // restart from here on only finishes instead of running the whole population again.
  if (final) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %lld\n", j, iidd);
    if (write_synced(DONE_FILE, text) != 0 || sync_dir() != 0) return -1;
  }
  if (cp_stop_clean_after == 5) return 2;
  // Step 6: the checkpoint goes first, so accumulators without it are copied once more.
  if (remove_file(CP_FILE) != 0 || remove_file(CP_NEW) != 0 || sync_dir() != 0) return -1;
  if (cp_stop_clean_after == 6) return 2;
  // Steps 7 to 11: the accumulators and the size record.
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    if (remove_file(acc_name[i]) != 0) return -1;
    if (cp_stop_clean_after == 7 + i) return 2;
  }
  if (remove_file(SIZES_FILE) != 0 || remove_file(SIZES_NEW) != 0 || sync_dir() != 0) return -1;
  last_cp = {-1, 0, {0, 0, 0, 0}};
  if (cp_stop_clean_after == 11) return 2;
  return 0;
}

}  // namespace

int gw_cpfile(const char* src, const char* dst, const char* mode) {
  FILE* in = std::fopen(src, "r");
  if (in == nullptr) {
    const int e = errno;
    log_msg("gw_cpfile: source file \"%s\" not present\n", src);
    if (e == ENOENT) return 1;
    errno = e;
    log_file_error("read", src);
    return -1;
  }
  FILE* out = std::fopen(dst, mode);
  if (out == nullptr) {
    log_file_error("open", dst);
    std::fclose(in);
    return -1;
  }
  char buf[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) {
    if (std::fwrite(buf, 1, got, out) != got) {
      log_file_error("write", dst);
      ok = false;
      break;
    }
  }
  if (ok && std::ferror(in) != 0) {
    log_file_error("read", src);
    ok = false;
  }
  std::fclose(in);
  if (!ok) {
    std::fclose(out);
    return -1;
  }
  if (finish_file(out, dst) != 0) return -1;
  log_msg("gw_cpfile: %s %s to %s\n", src, std::strcmp(mode, "w") == 0 ? "copied" : "appended", dst);
  return 0;
}

void read_checkpoint(int* istart, long long* pp, int* n) {
  *istart = -1;
  *pp = 0;
  *n = -1;
  clean_status = 0;
  FILE* f = std::fopen(CP_FILE, "r");
  if (f == nullptr) {
    log_msg("no checkpoint.dat file found");
    clean_status = clean_checkpoints();
    return;
  }
  std::string text;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  // Whitespace-separated integers: the first two are istart and pp, each later one becomes n;
  // the first token that is not an integer (or does not fit) ends the reading.
  const char* p = text.c_str();
  for (int k = 0;; ++k) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) break;
    if (k != 1 && (v < INT_MIN || v > INT_MAX)) break;
    if (k == 0)
      *istart = static_cast<int>(v);
    else if (k == 1)
      *pp = v;
    else
      *n = static_cast<int>(v);
    p = end;
  }
}

int resume_checkpoint(int* istart, long long* pp, int* n) {
  // A completion record: the outputs hold the whole run already. Only what the final cleaning
  // may have left is removed; nothing is truncated or evolved again.
  const int done = file_present(DONE_FILE);
  if (done < 0) return -1;
  if (done == 1) {
    *istart = -1;
    *pp = 0;
    *n = -1;
    log_msg("run already finished (\"%s\" present): nothing to do; remove \"%s\" to start a new run in "
            "this directory\n",
            DONE_FILE, DONE_FILE);
    return discard_accumulators() != 0 ? -1 : 1;
  }
  read_checkpoint(istart, pp, n);
  log_msg("reading checkpoint.dat\n");
  int r = clean_status < 0 ? -1 : 0;
  if (*n == -1) {
    log_msg("checkpoint.dat not present -> starting simulation\n");
  } else if (*n == 0) {
    log_msg("ERROR: interruption during checkpoint process!!!");
  } else if (*n == 1) {
    log_msg("checkpoint read\n");
    for (int i : {3, 0, 1, 2}) r |= remove_file(out_name[i]);
  }
  log_msg("checkpoint: istart: %d; pp: %lld; n: %d\n", *istart, *pp, *n);
  if (r != 0) return -1;
  // Files of a checkpoint that was being written when the run stopped never count.
  if (remove_file(CP_NEW) != 0 || remove_file(SIZES_NEW) != 0) return -1;

  bool resume = *n >= 0 && *istart >= 0;
  char why[256] = "no complete checkpoint";
  if (resume && (*pp < 0 || *pp > MAX_REPLAY_DRAWS)) {
    // A negative count would replay nothing, a huge one for hours: neither is a draw count
    // this program writes.
    std::snprintf(why, sizeof why, "draw count %lld outside 0 to %lld", *pp, MAX_REPLAY_DRAWS);
    resume = false;
  }
  cp_sizes found = {*istart, *pp, {0, 0, 0, 0}};
  if (resume) {
    cp_sizes e[2];
    bool present = false;
    const int k = read_sizes(e, 2, &present);
    bool match = false;
    for (int i = 0; i < k && !match; ++i) {
      if (e[i].j == *istart && e[i].pp == *pp) {
        found = e[i];
        match = true;
      }
    }
    if (match) {
      // Cut back whatever an interrupted checkpoint appended after this one.
      for (int i = 0; i < NFILES; ++i) {
        const long long have = file_size(acc_name[i]);
        if (have < 0) return -1;
        if (found.size[i] < 0 || have < found.size[i]) {
          // A negative size, or records the accumulator does not hold: the size record cannot
          // belong to this checkpoint, and no restart could ever use it.
          std::snprintf(why, sizeof why, "impossible size %lld of \"%s\" (it holds %lld bytes)", found.size[i],
                        acc_name[i], have);
          resume = false;
          break;
        }
      }
      for (int i = 0; i < NFILES && resume; ++i) {
        const long long have = file_size(acc_name[i]);
        if (have < 0) return -1;
        if (have > found.size[i] && ::truncate(acc_name[i], static_cast<off_t>(found.size[i])) != 0) {
          log_file_error("truncate", acc_name[i]);
          return -1;
        }
      }
    } else if (present) {
      resume = false;  // the size record belongs to other checkpoints: this one is not usable
    } else {
      // No size record (a checkpoint written elsewhere): the accumulators are taken as they are.
      for (int i = 0; i < NFILES; ++i) {
        found.size[i] = file_size(acc_name[i]);
        if (found.size[i] < 0) return -1;
      }
    }
  }
  if (!resume) {
    const bool said = *istart >= 0;
    *istart = -1;
    *pp = 0;
    *n = -1;
    return said ? drop_checkpoint(why) : drop_checkpoint(nullptr);
  }
  last_cp = found;
  return 0;
}

int open_outputs() {
  for (int i : {3, 0, 1, 2}) {
    if (i < 3 && OUTPUT == 0) continue;
    FILE* f = std::fopen(out_name[i], "w");
    if (f == nullptr) {
      log_file_error("open", out_name[i]);
      return -1;
    }
    *stream_of(i) = f;
  }
  return 0;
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

int make_checkpoint(int j, long long iidd) {
  // Step 1: every record written so far reaches the disk.
  for (int i : {3, 0, 1, 2}) {
    FILE* s = *stream_of(i);
    if (s == nullptr) continue;
    if (std::fflush(s) != 0 || std::ferror(s) != 0 || ::fsync(fileno(s)) != 0) {
      log_file_error("write", out_name[i]);
      return -1;
    }
  }
  if (cp_stop_make_after == 1) return 2;
  // Steps 2 to 5: the outputs are appended to their accumulators (only the streams in use).
  cp_sizes next = {j, iidd, {0, 0, 0, 0}};
  for (int i = 0; i < NFILES; ++i) {
    if (*stream_of(i) != nullptr) {
      const int r = gw_cpfile(out_name[i], acc_name[i], "a");
      if (r == 1) {
        errno = ENOENT;  // the stream is open, so its records would be lost
        log_file_error("read", out_name[i]);
      }
      if (r != 0) return -1;
    }
    if (cp_stop_make_after == 2 + i) return 2;
  }
  for (int i = 0; i < NFILES; ++i) {
    next.size[i] = file_size(acc_name[i]);
    if (next.size[i] < 0) return -1;
  }
  // Steps 6 and 7: the sizes of this checkpoint, beside those of the one before it.
  char text[256], prev[128];
  format_sizes(text, sizeof text, next);
  format_sizes(prev, sizeof prev, last_cp);
  std::strncat(text, prev, sizeof text - std::strlen(text) - 1);
  if (write_synced(SIZES_NEW, text) != 0) return -1;
  if (cp_stop_make_after == 6) return 2;
  if (commit_file(SIZES_NEW, SIZES_FILE) != 0) return -1;
  if (cp_stop_make_after == 7) return 2;
  // Steps 8 and 9: the commit, "checkpoint.dat" replaced whole by the complete text.
  char cp[96];
  std::snprintf(cp, sizeof cp, "%d %lld 0 ", j, iidd);
  std::strncat(cp, " 1 ", sizeof cp - std::strlen(cp) - 1);
  if (write_synced(CP_NEW, cp) != 0) return -1;
  if (cp_stop_make_after == 8) return 2;
  if (commit_file(CP_NEW, CP_FILE) != 0) return -1;
  last_cp = next;
  if (cp_stop_make_after == 9) return 2;
  return 0;
}

int drop_checkpoint(const char* why) {
  if (why != nullptr) log_msg("checkpoint: %s: starting from the first system\n", why);
  if (discard_accumulators() != 0) return -1;
  last_cp = {-1, 0, {0, 0, 0, 0}};
  return 0;
}

int clean_checkpoints() { return clean(false, 0, 0); }

int finish_checkpoints(int j, long long iidd) { return clean(true, j, iidd); }
