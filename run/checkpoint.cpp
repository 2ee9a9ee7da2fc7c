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

#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"
#include "run/textfile.h"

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
const char* const DONE_NEW = "finished.dat.new";
// Every file a restart reads is far smaller (tens of bytes); a larger one is not this
// program's, and an endless one (a link to /dev/zero) must not fill the memory.
constexpr size_t READ_LIMIT = 65536;

// One checkpoint as the size record names it: system index, draw count, accumulator sizes
// and the seed of the run that wrote it (0: not recorded, a record of the older form).
struct cp_sizes {
  int j;
  long long pp;
  long long size[NFILES];
  int seed;
};

// The last complete checkpoint of this process (j -1: none yet).
cp_sizes last_cp = {-1, 0, {0, 0, 0, 0}, 0};
// Result of the cleaning that read_checkpoint runs when there is no checkpoint.
int clean_status = 0;
// Why read_checkpoint could not read an existing "checkpoint.dat" (empty: it could).
std::string cp_unreadable;
// The seed kept with the checkpoint resumed (0: none kept).
int resumed_seed = 0;
// The completion record found at start: the last system and the draw count of its run.
int done_j = -1;
long long done_pp = -1;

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

// Check sum of a size-record line: 32-bit FNV-1a of its text before the sum.
unsigned int line_sum(const char* text, size_t len) {
  unsigned int h = 2166136261u;
  for (size_t i = 0; i < len; ++i) {
    h ^= static_cast<unsigned char>(text[i]);
    h *= 16777619u;
  }
  return h;
}

// Parses the size record, one checkpoint a line: "j pp s0 s1 s2 s3 seed sum\n", sum being
// line_sum of the text before " sum"; a record written before the seed and sum were kept has
// six integers a line ("j pp s0 s1 s2 s3\n"). Every line must be whole and of one form.
// Returns the number of entries (1 or 2), or 0 when the record is cut short, edited or of
// another form.
int parse_sizes(const std::string& text, cp_sizes* e, int max) {
  int k = 0, form = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t eol = text.find('\n', at);
    if (eol == std::string::npos || k == max) return 0;  // a line cut short, or more than written
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    long long v[8];
    int m = 0;
    const char* const start = line.c_str();
    const char* p = start;
    size_t body = 0;  // length of the text before the last integer and its blank
    for (;;) {
      // Integers separated by single blanks, as they are written.
      if (m == 8 || !(*p == '-' || (*p >= '0' && *p <= '9'))) return 0;
      if (m > 0) body = static_cast<size_t>(p - start) - 1;
      char* end = nullptr;
      errno = 0;
      v[m] = std::strtoll(p, &end, 10);
      if (end == p || errno == ERANGE) return 0;
      ++m;
      p = end;
      if (*p == '\0') break;
      if (*p != ' ') return 0;
      ++p;
    }
    if (m != 6 && m != 8) return 0;
    if (form != 0 && m != form) return 0;
    form = m;
    if (v[0] < INT_MIN || v[0] > INT_MAX) return 0;
    if (m == 8) {
      if (v[6] < INT_MIN || v[6] > INT_MAX || v[7] < 0 || v[7] > 4294967295LL) return 0;
      if (line_sum(line.c_str(), body) != static_cast<unsigned int>(v[7])) return 0;
    }
    e[k].j = static_cast<int>(v[0]);
    e[k].pp = v[1];
    for (int i = 0; i < NFILES; ++i) e[k].size[i] = v[2 + i];
    e[k].seed = m == 8 ? static_cast<int>(v[6]) : 0;
    ++k;
  }
  return k;
}

void format_sizes(char* buf, size_t len, const cp_sizes& e) {
  char body[200];
  std::snprintf(body, sizeof body, "%d %lld %lld %lld %lld %lld %d", e.j, e.pp, e.size[0], e.size[1], e.size[2],
                e.size[3], e.seed);
  std::snprintf(buf, len, "%s %u\n", body, line_sum(body, std::strlen(body)));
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
    if (write_synced(DONE_NEW, text) != 0 || commit_file(DONE_NEW, DONE_FILE) != 0) return -1;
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
  last_cp = {-1, 0, {0, 0, 0, 0}, 0};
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

// The integers of a checkpoint text: the first two are istart and pp, each later one becomes n;
// the first token that is not an integer (or does not fit) ends the reading.
static void parse_checkpoint(const std::string& text, int* istart, long long* pp, int* n) {
  *istart = -1;
  *pp = 0;
  *n = -1;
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

void read_checkpoint(int* istart, long long* pp, int* n) {
  *istart = -1;
  *pp = 0;
  *n = -1;
  clean_status = 0;
  cp_unreadable.clear();
  std::string text, why;
  const int r = read_text_file(CP_FILE, READ_LIMIT, &text, &why);
  if (r == 1) {
    log_msg("no checkpoint.dat file found\n");
    clean_status = clean_checkpoints();
    return;
  }
  if (r < 0) {
    // Present but not readable: not a missing checkpoint, and nothing it says can be used.
    cp_unreadable = "\"checkpoint.dat\" unreadable (" + why + ")";
    return;
  }
  parse_checkpoint(text, istart, pp, n);
}

// Whether the completion record found at start can belong to the files beside it: it must be
// "j pp\n" as the final cleaning writes it, and a checkpoint or size record still present
// (a cleaning interrupted after the record) must name the same last system and draw count.
// Returns an empty text when it can, else why not.
static std::string done_record_problem() {
  std::string text, why;
  const int r = read_text_file(DONE_FILE, READ_LIMIT, &text, &why);
  if (r != 0) return r == 1 ? std::string("it vanished") : "it is unreadable (" + why + ")";
  int j = -1, used = -1;
  long long pp = -1;
  if (std::sscanf(text.c_str(), "%d %lld\n%n", &j, &pp, &used) != 2 || used != static_cast<int>(text.size()) ||
      text.back() != '\n' || j < 1 || pp < 0 || pp > MAX_REPLAY_DRAWS)
    return "it is not a completion record";
  done_j = j;
  done_pp = pp;
  char buf[160];
  std::string cp;
  const int rc = read_text_file(CP_FILE, READ_LIMIT, &cp, &why);
  if (rc < 0) return "\"checkpoint.dat\" beside it is unreadable (" + why + ")";
  if (rc == 0) {
    int istart, n;
    long long cpp;
    parse_checkpoint(cp, &istart, &cpp, &n);
    if (istart >= 0 && (n != 1 || istart != j || cpp != pp)) {
      std::snprintf(buf, sizeof buf, "the checkpoint of system %d, draw count %lld, belongs to an unfinished run",
                    istart, cpp);
      return buf;
    }
  }
  std::string sizes;
  const int rs = read_text_file(SIZES_FILE, READ_LIMIT, &sizes, &why);
  if (rs < 0) return "\"checkpoint.sizes\" beside it is unreadable (" + why + ")";
  if (rs == 0) {
    cp_sizes e[2];
    if (parse_sizes(sizes, e, 2) == 0) return "\"checkpoint.sizes\" beside it cannot be verified";
    if (e[0].j != j || e[0].pp != pp) {
      std::snprintf(buf, sizeof buf, "the size record of system %d, draw count %lld, belongs to an unfinished run",
                    e[0].j, e[0].pp);
      return buf;
    }
  }
  return std::string();
}

// Drops a completion record that does not belong here, saying why.
static int drop_done_record(const std::string& why) {
  log_msg("completion record \"%s\" not trusted: %s: removed, the run goes on\n", DONE_FILE, why.c_str());
  done_j = -1;
  done_pp = -1;
  if (remove_file(DONE_FILE) != 0 || remove_file(DONE_NEW) != 0) return -1;
  return sync_dir();
}

int resume_checkpoint(int* istart, long long* pp, int* n) {
  resumed_seed = 0;
  // A completion record: the outputs may hold the whole run already. Nothing is touched
  // until finished_run has compared it with the run's last system.
  const int done = file_present(DONE_FILE);
  if (done < 0) return -1;
  if (done == 1) {
    *istart = -1;
    *pp = 0;
    *n = -1;
    const std::string problem = done_record_problem();
    if (problem.empty()) return 1;
    if (drop_done_record(problem) != 0) return -1;
  }
  if (remove_file(DONE_NEW) != 0) return -1;
  read_checkpoint(istart, pp, n);
  log_msg("reading checkpoint.dat\n");
  int r = clean_status < 0 ? -1 : 0;
  if (!cp_unreadable.empty()) {
    // Nothing of it is read, and the accumulators beside it cannot be trusted either.
    if (drop_checkpoint(cp_unreadable.c_str()) != 0) return -1;
    *istart = -1;
    *pp = 0;
    *n = -1;
    return 0;
  }
  if (*n == -1) {
    log_msg("checkpoint.dat not present -> starting simulation\n");
  } else if (*n == 0) {
    log_msg("ERROR: interruption during checkpoint process!!!\n");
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
  for (int i = 0; i < NFILES && resume; ++i) {
    // An accumulator that is not a plain file (a device, a directory) would swallow or repeat
    // records endlessly.
    struct stat st;
    if (::stat(acc_name[i], &st) == 0 && !S_ISREG(st.st_mode)) {
      std::snprintf(why, sizeof why, "\"%s\" is not a regular file", acc_name[i]);
      resume = false;
    }
  }
  cp_sizes found = {*istart, *pp, {0, 0, 0, 0}, 0};
  if (resume) {
    cp_sizes e[2];
    std::string text, err;
    const int rs = read_text_file(SIZES_FILE, READ_LIMIT, &text, &err);
    const int k = rs == 0 ? parse_sizes(text, e, 2) : 0;
    bool match = false;
    for (int i = 0; i < k && !match; ++i) {
      if (e[i].j == *istart && e[i].pp == *pp) {
        found = e[i];
        match = true;
      }
    }
    if (rs < 0) {
      // Without its size record the accumulators may hold records appended after the
      // checkpoint: they cannot be cut back, so the checkpoint does not count.
      std::snprintf(why, sizeof why, "\"%s\" unreadable (%s)", SIZES_FILE, err.c_str());
      resume = false;
    } else if (rs == 0 && k == 0) {
      std::snprintf(why, sizeof why, "\"%s\" cannot be verified (cut short or edited)", SIZES_FILE);
      resume = false;
    } else if (match && found.seed != 0 && !seed_is_valid(found.seed)) {
      std::snprintf(why, sizeof why, "\"%s\" names the seed %d, outside -1000000 to -1", SIZES_FILE, found.seed);
      resume = false;
    } else if (match) {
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
    } else if (rs == 0) {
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
  resumed_seed = found.seed;
  return 0;
}

int finished_run(int num_tested) {
  if (done_j != num_tested - 1) {
    char why[128];
    std::snprintf(why, sizeof why, "its last system %d is not the last system %d of this run", done_j, num_tested - 1);
    return drop_done_record(why) != 0 ? -1 : 0;
  }
  log_msg("run already finished (\"%s\" present): nothing to do; remove \"%s\" to start a new run in "
          "this directory\n",
          DONE_FILE, DONE_FILE);
  return discard_accumulators() != 0 ? -1 : 1;
}

int checkpoint_seed() { return resumed_seed; }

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
  cp_sizes next = {j, iidd, {0, 0, 0, 0}, idum_run};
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
  char text[512], prev[256];
  format_sizes(text, sizeof text, next);
  if (last_cp.j < 0) last_cp.seed = idum_run;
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
  last_cp = {-1, 0, {0, 0, 0, 0}, 0};
  return 0;
}

int clean_checkpoints() { return clean(false, 0, 0); }

int finish_checkpoints(int j, long long iidd) { return clean(true, j, iidd); }
