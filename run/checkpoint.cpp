// Checkpoint and restart of a population run. Records reach the accumulators in whole
// checkpoints only: outputs and accumulators are synced to the disk, the accumulator sizes
// are recorded with a sum of their content and the run's parameters, and "checkpoint.dat" is
// replaced atomically as the commit point; a restart takes the checkpoint only with the
// accumulators its size record vouches for, and cuts them back to its sizes once the run's
// parameters are known to be the same. Each checkpoint checks that the outputs hold what the
// run wrote, the final cleaning checks the content sums as it copies back, and leaves a synced
// completion record before the checkpoint goes.
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/cprecord.h"
#include "run/log.h"
#include "run/params.h"
#include "run/paramuse.h"
#include "run/recversion.h"
#include "run/runstate.h"
#include "run/textfile.h"

int cp_stop_make_after = 0;
int cp_stop_clean_after = 0;

namespace {

constexpr int NFILES = CP_FILES;
// Output files and their accumulators, in the order of the copies: data0, data1, data2, error.
const char* const out_name[NFILES] = {"data0.dat", "data1.dat", "data2.dat", "error.dat"};
const char* const acc_name[NFILES] = {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"};
const char* const CP_FILE = "checkpoint.dat";
const char* const CP_NEW = "checkpoint.dat.new";
const char* const SIZES_FILE = "checkpoint.sizes";
const char* const SIZES_NEW = "checkpoint.sizes.new";
const char* const DONE_FILE = "finished.dat";
const char* const DONE_NEW = "finished.dat.new";
// Every file a restart reads whole is far smaller (a few kilobytes); a larger one is not this
// program's, and an endless one (a link to /dev/zero) must not fill the memory.
constexpr size_t READ_LIMIT = 65536;

// No checkpoint yet: empty accumulators.
cp_sizes no_checkpoint() {
  cp_sizes e;
  e.j = -1;
  e.pp = 0;
  e.seed = 0;
  for (int i = 0; i < NFILES; ++i) {
    e.size[i] = 0;
    e.sum[i] = CONTENT_SUM_START;
  }
  return e;
}

// The last complete checkpoint of this process (j -1: none yet).
cp_sizes last_cp = no_checkpoint();
// Why read_checkpoint could not read an existing "checkpoint.dat" (empty: it could).
std::string cp_unreadable;
// The seed kept with the checkpoint resumed (0: none kept).
int resumed_seed = 0;
// What a start does with the files it found, decided by resume_checkpoint from the files as
// they are and carried out by settle_checkpoint (or, for a finished run, finish_finished_run)
// only once every check of the start has passed: a refused start changes no file.
enum start_plan {
  PLAN_NONE,      // nothing decided (no start yet, or the plan was carried out)
  PLAN_FRESH,     // no checkpoint: accumulators left behind go back into the outputs
  PLAN_DROP,      // a checkpoint that does not count: it goes with its accumulators
  PLAN_RESUME,    // the checkpoint is resumed: the accumulators are cut back to it
  PLAN_FINISHED,  // a completion record that belongs here: the run is finished
  PLAN_REFUSED,   // a completion record that cannot be read or verified, or outputs that are not
                  // those of its finished run: the start is refused
  PLAN_RELEASE,   // records of another records version: the start is refused
};
struct pending_start {
  start_plan plan;
  std::string why;          // PLAN_DROP: the reason logged (empty: none); PLAN_REFUSED: the fault
  bool outputs_go;          // the outputs hold only records after a complete checkpoint
  std::string params;       // the parameters kept with the checkpoint
  done_record done;         // PLAN_FINISHED: the completion record
  int version;              // PLAN_RELEASE: the records version found
  int version_of;           // PLAN_RELEASE: the checkpoint's system (-1: a finished run's)
};
pending_start pending;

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

// Opens a file of the run for writing (regular files only); nullptr after a logged error.
FILE* open_for_write(const char* name, const char* mode) {
  std::string why;
  FILE* f = open_regular_for_write(name, mode, &why);
  if (f == nullptr) log_file_error("open", name, why.c_str());
  return f;
}

// Writes text to a new file and syncs it to the disk.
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

// Renames tmp over name, durably.
int commit_file(const char* tmp, const char* name) {
  if (std::rename(tmp, name) != 0) {
    log_file_error("rename", tmp);
    return -1;
  }
  return sync_dir();
}

// The content sum of the first n bytes of a regular file: 1; 0 when it holds fewer; -1 when it
// cannot be read (why).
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

// Why the accumulators are not those the checkpoint e was made with (empty when they are): the
// record keeps the content sum of each accumulator up to its size.
std::string accumulators_problem(const cp_sizes& e) {
  char why[256];
  long long have[NFILES];
  for (int i = 0; i < NFILES; ++i) {
    have[i] = file_size(acc_name[i]);
    if (have[i] < 0) return "\"" + std::string(acc_name[i]) + "\" cannot be measured";
    if (e.size[i] < 0 || have[i] < e.size[i]) {
      // A negative size, or records the accumulator does not hold: the size record cannot
      // belong to this checkpoint, and no restart could ever use it.
      std::snprintf(why, sizeof why, "impossible size %lld of \"%s\" (it holds %lld bytes)", e.size[i], acc_name[i],
                    have[i]);
      return why;
    }
  }
  for (int i = 0; i < NFILES; ++i) {
    unsigned long long sum;
    std::string err;
    const int r = sum_of_prefix(acc_name[i], e.size[i], &sum, &err);
    if (r < 0) return "\"" + std::string(acc_name[i]) + "\" unreadable (" + err + ")";
    if (r == 0 || sum != e.sum[i]) {
      std::snprintf(why, sizeof why, "the first %lld bytes of \"%s\" are not those of the checkpoint", e.size[i],
                    acc_name[i]);
      return why;
    }
  }
  return std::string();
}

// Removes the outputs, which beside a complete checkpoint hold only records made after it.
int remove_outputs() {
  int r = 0;
  for (int i : {3, 0, 1, 2}) r |= remove_file(out_name[i]);
  return r;
}

// Removes a checkpoint that does not count, then its accumulators, size record and any record
// left half written.
int discard_accumulators() {
  if (remove_file(CP_FILE) != 0 || remove_file(CP_NEW) != 0 || sync_dir() != 0) return -1;
  int r = 0;
  for (int i = 0; i < NFILES; ++i) r |= remove_file(acc_name[i]);
  r |= remove_file(SIZES_FILE);
  r |= remove_file(SIZES_NEW);
  r |= remove_file(DONE_NEW);
  return r != 0 ? -1 : sync_dir();
}

// 1 when the directory holds an entry of that name (a dangling link too), 0 when it does not,
// -1 (logged) when that cannot be told.
int file_present(const char* name) {
  struct stat st;
  if (::lstat(name, &st) == 0) return 1;
  if (errno == ENOENT) return 0;
  log_file_error("find", name);
  return -1;
}

// An open output as the run writes it, under its stream: the descriptor, the bytes written
// through it since it was opened, and their content sum, continued from that of its accumulator
// at the last checkpoint. The checkpoint's append continues that same sum over the bytes it reads
// from the output, so the two agree exactly when the output holds what the run wrote (summing
// the bytes as they go costs far less than formatting them).
struct output_file {
  int fd;
  long long written;
  unsigned long long sum;
};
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

// An output that does not hold the bytes the run wrote to it since it was opened.
void log_written_mismatch(const char* name, long long holds, long long written) {
  char why[200];
  std::snprintf(why, sizeof why, "it holds %lld bytes, not the %lld the run has written to it", holds, written);
  log_file_error("append", name, why);
}

// Copies src to dst (mode "w" or "a"), continuing *sum over the bytes copied when sum is not
// null. Only a regular src is read, and no more of it than it held when opened; dst must be a
// regular file too. With wrote, src is an output of the run, which wrote wrote->written bytes
// of records to it, their sum continued from *sum being wrote->sum: it must hold as many when
// opened and give them all, no NUL byte, which no record has (where src was cut while the run
// went on writing at its old offset, the gap reads as NULs), and those very bytes (one changed
// in place keeps its size); else the copy fails, before dst is synced. 0; 1 when src is missing
// or not a regular file (logged, dst untouched); -1 after a logged failure.
int copy_file(const char* src, const char* dst, const char* mode, unsigned long long* sum,
              const output_file* wrote = nullptr) {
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

// Each accumulator must hold what the last checkpoint of this process left in it: one cut, grown
// or removed since would take the records appended or copied now into a file that is no longer
// the run's (a stat of each, not a read). Returns 0, or -1 with the file named (what: the
// operation refused); the last checkpoint stays in force, and a restart finds the damage by the
// content sums.
int accumulators_as_left(const char* what) {
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    const long long have = file_size(acc_name[i]);
    if (have < 0) return -1;
    if (have == last_cp.size[i]) continue;
    char why[200];
    if (last_cp.j >= 0)
      std::snprintf(why, sizeof why, "it holds %lld bytes, not the %lld of the checkpoint of system %d", have,
                    last_cp.size[i], last_cp.j);
    else
      std::snprintf(why, sizeof why, "it holds %lld bytes before the first checkpoint of the run", have);
    log_file_error(what, acc_name[i], why);
    return -1;
  }
  return 0;
}

// Each open output must be the file this process writes, holding as many bytes as it wrote to
// it since it was opened: one removed, replaced, cut short or grown by another hand would put
// into the accumulator records that are not the run's (a stat of each against the bytes
// written, after the flush; the append checks the size again as it opens it, finds the gap of
// NULs that a cut the run has written past since leaves, and checks the content sum of what it
// reads against that of what the run wrote). Returns 0, or -1 with the file named.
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

// The cleaning; the final one of a run records the finished run (system j, draw count iidd)
// in the completion record before the checkpoint goes.
int clean(bool final, int j, long long iidd) {
  log_msg("cleaning checkpoints\n");
  // The final cleaning copies back what this run's checkpoints accumulated, and nothing else.
  if (final && accumulators_as_left("copy back") != 0) return -1;
  // Steps 1 to 4: the outputs get the whole run back; "checkpoint.dat" still names the last
  // checkpoint, so an interruption here repeats the copies at the restart. The final copy reads
  // every byte of each accumulator: its content sum must be the one kept with the checkpoint
  // (one changed in place keeps its size), else the run ends with the checkpoint in force.
  const bool verify = final && last_cp.j >= 0;
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    unsigned long long sum = CONTENT_SUM_START;
    const int r = copy_file(acc_name[i], out_name[i], "w", &sum);
    if (r < 0) return -1;
    if (verify && sum != last_cp.sum[i]) {
      char why[160];
      std::snprintf(why, sizeof why, "its content is not that of the checkpoint of system %d (changed in place)",
                    last_cp.j);
      log_file_error("copy back", acc_name[i], why);
      return -1;
    }
    if (cp_stop_clean_after == 1 + i) return 2;
  }
  // Step 5: the outputs are final and synced; the completion record makes that durable, so a
  // restart from here on only finishes instead of running the whole population again.
  if (final) {
    // With the records version, the size and content sum of each output as copied (a later
    // start checks that they still hold it), and the run's size, seed and parameters (a later
    // start under others is refused).
    done_record rec = {};
    rec.j = j;
    rec.pp = iidd;
    for (int i = 0; i < NFILES; ++i) {
      const bool output = i == 3 || OUTPUT != 0;
      rec.size[i] = output ? last_cp.size[i] : -1;
      rec.sum[i] = output ? last_cp.sum[i] : CONTENT_SUM_START;
    }
    rec.params =
        "num_tested=" + std::to_string(num_tested) + " idum=" + std::to_string(idum_run) + " " + record_params_words();
    if (write_synced(DONE_NEW, format_done_record(rec)) != 0 || commit_file(DONE_NEW, DONE_FILE) != 0) return -1;
  }
  if (cp_stop_clean_after == 5) return 2;
  // Step 6: the checkpoint goes first, so accumulators without it are copied once more.
  if (remove_file(CP_FILE) != 0 || remove_file(CP_NEW) != 0 || sync_dir() != 0) return -1;
  if (cp_stop_clean_after == 6) return 2;
  // Steps 7 to 11: the accumulators (also those of the data files with OUTPUT 0, which are no
  // record of this run: left behind, they would make the directory seem a run in progress) and
  // the size record.
  for (int i = 0; i < NFILES; ++i) {
    if (remove_file(acc_name[i]) != 0) return -1;
    if (cp_stop_clean_after == 7 + i) return 2;
  }
  if (remove_file(SIZES_FILE) != 0 || remove_file(SIZES_NEW) != 0 || sync_dir() != 0) return -1;
  last_cp = no_checkpoint();
  if (cp_stop_clean_after == 11) return 2;
  return 0;
}

}  // namespace

int gw_cpfile(const char* src, const char* dst, const char* mode) { return copy_file(src, dst, mode, nullptr); }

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

// read_checkpoint without its cleaning: 1 when there is no "checkpoint.dat", else 0, with the
// text read (cp_unreadable says why it could not be).
static int read_checkpoint_text(int* istart, long long* pp, int* n, std::string* text) {
  *istart = -1;
  *pp = 0;
  *n = -1;
  cp_unreadable.clear();
  text->clear();
  std::string why;
  const int r = read_text_file(CP_FILE, READ_LIMIT, text, &why);
  if (r == 1) {
    log_msg("no checkpoint.dat file found\n");
    return 1;
  }
  // Present but not readable: not a missing checkpoint, and nothing it says can be used.
  if (r < 0)
    cp_unreadable = "\"checkpoint.dat\" unreadable (" + why + ")";
  else
    parse_checkpoint(*text, istart, pp, n);
  return 0;
}

void read_checkpoint(int* istart, long long* pp, int* n) {
  std::string text;
  if (read_checkpoint_text(istart, pp, n, &text) == 1) clean_checkpoints();
}

// Whether the completion record found at start can belong to the files beside it: it must be
// one as the final cleaning of this release writes it, and a checkpoint or size record still
// present (a cleaning interrupted after the record) must name the same last system and draw
// count. Returns an empty text when it can (the record in *rec) or when it is the record of
// another records version (rec->version says which), else why not.
static std::string done_record_problem(done_record* rec) {
  std::string text, why;
  const int r = read_text_file(DONE_FILE, READ_LIMIT, &text, &why);
  if (r != 0) return r == 1 ? std::string("it names no file (a link to nothing)") : "it is unreadable (" + why + ")";
  *rec = parse_done_record(text);
  if (rec->version != 0 && rec->version != RECORDS_VERSION) return std::string();
  if (!rec->ok || rec->j < 1 || rec->pp < 0 || rec->pp > MAX_REPLAY_DRAWS || !params_lacking(rec->params, true).empty())
    return "it is not a completion record (cut short, edited or of an older form)";
  const int j = rec->j;
  const long long pp = rec->pp;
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
    const cp_record rec2 = parse_record(sizes);
    if (!rec2.ok) return "\"checkpoint.sizes\" beside it cannot be verified";
    if (rec2.e[0].j != j || rec2.e[0].pp != pp) {
      std::snprintf(buf, sizeof buf, "the size record of system %d, draw count %lld, belongs to an unfinished run",
                    rec2.e[0].j, rec2.e[0].pp);
      return buf;
    }
  }
  return std::string();
}

// Whether the outputs of a finished run are still those its final cleaning left: each as large
// as the completion record says, with its content sum (every byte read). Empty when they are,
// else which one is not, and how.
static std::string finished_outputs_problem(const done_record& rec) {
  char buf[200];
  for (int i : {0, 1, 2, 3}) {
    if (rec.size[i] < 0) continue;  // not an output of the run (OUTPUT 0)
    std::string why;
    long long size = 0;
    const int fd = open_regular_for_read(out_name[i], &size, &why);
    if (fd < 0) {
      if (errno == ENOENT) return "\"" + std::string(out_name[i]) + "\" is missing";
      return "\"" + std::string(out_name[i]) + "\" cannot be read (" + why + ")";
    }
    ::close(fd);
    if (size != rec.size[i]) {
      std::snprintf(buf, sizeof buf, "\"%s\" holds %lld bytes, not the %lld the run left in it", out_name[i], size,
                    rec.size[i]);
      return buf;
    }
    unsigned long long sum;
    const int r = sum_of_prefix(out_name[i], size, &sum, &why);
    if (r < 0) return "\"" + std::string(out_name[i]) + "\" cannot be read (" + why + ")";
    if (r == 0 || sum != rec.sum[i]) return "\"" + std::string(out_name[i]) + "\" does not hold the records the run left in it (changed)";
  }
  return std::string();
}

// Decides to drop the checkpoint found (why: the reason to log, or empty).
static void plan_drop(const std::string& why, bool outputs_go) {
  pending.plan = PLAN_DROP;
  pending.why = why;
  pending.outputs_go = outputs_go;
  pending.params.clear();
}

// The checkpoints a size record names, for the reason of a drop.
static std::string named_checkpoints(const cp_record& rec) {
  std::string s;
  char buf[96];
  for (int i = 0; i < 2; ++i) {
    if (rec.e[i].j < 0) continue;  // the entry of no checkpoint before the first
    std::snprintf(buf, sizeof buf, "%ssystem %d, draw count %lld", s.empty() ? "" : " and ", rec.e[i].j, rec.e[i].pp);
    s += buf;
  }
  return s;
}

int resume_checkpoint(int* istart, long long* pp, int* n) {
  resumed_seed = 0;
  last_cp = no_checkpoint();
  pending = pending_start{PLAN_NONE, std::string(), false, std::string(), done_record{}, 0, -1};
  // A completion record: the outputs may hold the whole run already. Nothing is touched
  // until the parameters of this start are known and compared with it; one that cannot be
  // verified, or beside outputs that are not those it vouches for, protects the records as
  // well (it is never passed over for a fresh start).
  const int done = file_present(DONE_FILE);
  if (done < 0) return -1;
  if (done == 1) {
    *istart = -1;
    *pp = 0;
    *n = -1;
    done_record rec = {};
    std::string problem = done_record_problem(&rec);
    if (problem.empty() && rec.version != RECORDS_VERSION) {
      pending.plan = PLAN_RELEASE;
      pending.version = rec.version;
      pending.version_of = -1;
      return 3;
    }
    if (!problem.empty()) {
      pending.plan = PLAN_REFUSED;
      pending.why = problem;
      return 2;
    }
    problem = finished_outputs_problem(rec);
    if (!problem.empty()) {
      pending.plan = PLAN_REFUSED;
      pending.why = problem;
      return 4;
    }
    pending.plan = PLAN_FINISHED;
    pending.done = rec;
    return 1;
  }
  std::string text;
  if (read_checkpoint_text(istart, pp, n, &text) == 1) {
    log_msg("reading checkpoint.dat\n");
    log_msg("checkpoint.dat not present -> starting simulation\n");
    log_msg("checkpoint: istart: %d; pp: %lld; n: %d\n", *istart, *pp, *n);
    pending.plan = PLAN_FRESH;
    return 0;
  }
  log_msg("reading checkpoint.dat\n");
  if (!cp_unreadable.empty()) {
    // Nothing of it is read, and the accumulators beside it cannot be trusted either.
    plan_drop(cp_unreadable, false);
    return 0;
  }
  if (*n == -1) {
    log_msg("checkpoint.dat not present -> starting simulation\n");
  } else if (*n == 0) {
    log_msg("ERROR: interruption during checkpoint process!!!\n");
  } else if (*n == 1) {
    log_msg("checkpoint read\n");
  }
  log_msg("checkpoint: istart: %d; pp: %lld; n: %d\n", *istart, *pp, *n);

  // Whether the checkpoint can be resumed is decided from the files as they are: nothing is
  // changed until settle_checkpoint.
  bool resume = *n >= 0 && *istart >= 0;
  std::string why = "no complete checkpoint";
  if (*istart < 0 && *n < 0) {
    // An empty file: a kill while it was first written; or no integer at all.
    why = text.find_first_not_of(" \t\n\r\f\v") == std::string::npos ? "\"checkpoint.dat\" is empty"
                                                                       : "\"checkpoint.dat\" holds no checkpoint";
  }
  char buf[320];
  if (resume && (*pp < 0 || *pp > MAX_REPLAY_DRAWS)) {
    // A negative count would replay nothing, a huge one for hours: neither is a draw count
    // this program writes.
    std::snprintf(buf, sizeof buf, "draw count %lld outside 0 to %lld", *pp, MAX_REPLAY_DRAWS);
    why = buf;
    resume = false;
  }
  for (int i = 0; i < NFILES && resume; ++i) {
    // An accumulator that is not a plain file (a device, a directory) would swallow or repeat
    // records endlessly.
    struct stat st;
    if (::stat(acc_name[i], &st) == 0 && !S_ISREG(st.st_mode)) {
      why = "\"" + std::string(acc_name[i]) + "\" is " + NOT_REGULAR;
      resume = false;
    }
  }
  cp_sizes found = no_checkpoint();
  found.j = *istart;
  found.pp = *pp;
  cp_record rec = {};
  if (resume) {
    std::string sizes, err;
    const int rs = read_text_file(SIZES_FILE, READ_LIMIT, &sizes, &err);
    if (rs == 0) rec = parse_record(sizes);
    bool match = false;
    for (int i = 0; i < 2 && rec.ok && !match; ++i) {
      if (rec.e[i].j == *istart && rec.e[i].pp == *pp) {
        found = rec.e[i];
        match = true;
      }
    }
    if (rs < 0) {
      // Without its size record the accumulators may hold records appended after the
      // checkpoint: they cannot be cut back, so the checkpoint does not count.
      why = "\"" + std::string(SIZES_FILE) + "\" unreadable (" + err + ")";
      resume = false;
    } else if (rs == 0 && rec.version != 0 && rec.version != RECORDS_VERSION) {
      // Made by a release that writes other records: neither resumed nor dropped, as a
      // checkpoint of other parameters; the start is refused.
      pending.plan = PLAN_RELEASE;
      pending.version = rec.version;
      pending.version_of = *istart;
      return 3;
    } else if (rs == 0 && (!rec.ok || !params_lacking(rec.params, false).empty())) {
      why = "\"" + std::string(SIZES_FILE) + "\" cannot be verified (cut short, edited or of an older form)";
      resume = false;
    } else if (match && (found.seed < -1000000 || found.seed >= 0)) {
      // No population run has such a seed (the start refuses it).
      std::snprintf(buf, sizeof buf, "\"%s\" names the seed %d, outside -1000000 to -1", SIZES_FILE, found.seed);
      why = buf;
      resume = false;
    } else if (match) {
      // The accumulators must be those the checkpoint was made with.
      const std::string problem = accumulators_problem(found);
      if (!problem.empty()) {
        why = problem;
        resume = false;
      }
    } else if (rs == 0) {
      // The size record belongs to other checkpoints: the accumulators cannot be cut back to
      // this one.
      std::snprintf(buf, sizeof buf, "\"%s\" names the checkpoint of %s, not this one of system %d, draw count %lld",
                    SIZES_FILE, named_checkpoints(rec).c_str(), *istart, *pp);
      why = buf;
      resume = false;
    } else {
      // No size record (a checkpoint written elsewhere, or its record lost): nothing says where
      // the checkpoint ends in the accumulators, which a kill may have left holding part or all
      // of the next checkpoint's append. They are not taken on trust.
      why = "no size record \"" + std::string(SIZES_FILE) + "\": the accumulators cannot be verified";
      resume = false;
    }
  }
  if (!resume) {
    plan_drop(why, *n == 1);
    *istart = -1;
    *pp = 0;
    *n = -1;
    return 0;
  }
  pending.plan = PLAN_RESUME;
  pending.outputs_go = *n == 1;
  pending.params = rec.params;
  last_cp = found;
  resumed_seed = found.seed;
  return 0;
}

params_diff checkpoint_params_changed(bool with_seed) {
  params_diff d;
  if (pending.plan != PLAN_RESUME) return d;
  d = params_compared(pending.params, false, false);
  // A seed that "param.in" sets is a parameter of the run like the others (the clock's gives
  // way to the kept one); it comes first, as in the reader's order.
  if (with_seed && resumed_seed != idum)
    d.changes = "idum from " + std::to_string(resumed_seed) + " to " + std::to_string(idum) +
                (d.changes.empty() ? "" : ", " + d.changes);
  return d;
}

namespace {

// A file the start will remove: absent, or anything but a directory that holds files (which
// removing would fail on). 0, or -1 logged.
int can_remove(const char* name) {
  struct stat st;
  if (::lstat(name, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  DIR* dir = ::opendir(name);
  if (dir == nullptr) {
    log_file_error("remove", name);
    return -1;
  }
  bool empty = true;
  for (const struct dirent* e; empty && (e = ::readdir(dir)) != nullptr;)
    empty = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
  ::closedir(dir);
  if (empty) return 0;
  log_file_error("remove", name, std::strerror(ENOTEMPTY));
  return -1;
}

// An output the start will write (copy over, open for writing): absent or a regular file, as
// open_outputs takes it.
int can_write(const char* name) {
  struct stat st;
  if (::stat(name, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  log_file_error("open", name, NOT_REGULAR);
  return -1;
}

// Every file that carrying out the plan, and opening the outputs after it, will touch, checked
// before any of them is changed: a start that cannot be carried out whole ends with nothing of
// it done (it used to remove some outputs and then fail on one that was a directory).
int plan_can_be_carried_out(start_plan plan) {
  std::vector<const char*> removed;
  const bool outputs_go = (plan == PLAN_DROP || plan == PLAN_RESUME) && pending.outputs_go;
  if (outputs_go) removed.insert(removed.end(), out_name, out_name + NFILES);
  if (plan == PLAN_FRESH || plan == PLAN_DROP || plan == PLAN_FINISHED) {
    removed.insert(removed.end(), {CP_FILE, SIZES_FILE});
    removed.insert(removed.end(), acc_name, acc_name + NFILES);
  }
  removed.insert(removed.end(), {CP_NEW, SIZES_NEW, DONE_NEW});
  if (plan != PLAN_FINISHED && OUTPUT == 0) removed.insert(removed.end(), out_name, out_name + 3);
  for (const char* name : removed)
    if (can_remove(name) != 0) return -1;
  if (plan == PLAN_FINISHED || outputs_go) return 0;
  for (int i = 0; i < NFILES; ++i)
    if ((i == 3 || OUTPUT != 0) && can_write(out_name[i]) != 0) return -1;
  return 0;
}

// What settle_checkpoint does with the checkpoint files of the plan.
int carry_out(start_plan plan) {
  if (plan == PLAN_FRESH) return clean_checkpoints();
  if (plan == PLAN_DROP) {
    // A run that loses its checkpoint says so where it was started.
    if (!pending.why.empty()) log_and_tell("checkpoint: %s: starting from the first system\n", pending.why.c_str());
    if (pending.outputs_go && remove_outputs() != 0) return -1;
    if (discard_accumulators() != 0) return -1;
    last_cp = no_checkpoint();
    return 0;
  }
  // Cut back whatever an interrupted checkpoint appended after this one; then the outputs of a
  // complete checkpoint go (an interruption between the two repeats only the second).
  for (int i = 0; i < NFILES; ++i) {
    const long long have = file_size(acc_name[i]);
    if (have < 0) return -1;
    if (have > last_cp.size[i] && ::truncate(acc_name[i], static_cast<off_t>(last_cp.size[i])) != 0) {
      log_file_error("truncate", acc_name[i]);
      return -1;
    }
  }
  int r = pending.outputs_go ? remove_outputs() : 0;
  // Files of a record that was being written when the run stopped never count.
  r |= remove_file(CP_NEW);
  r |= remove_file(SIZES_NEW);
  r |= remove_file(DONE_NEW);
  return r != 0 ? -1 : sync_dir();
}

}  // namespace

int settle_checkpoint() {
  const start_plan plan = pending.plan;
  if (plan_can_be_carried_out(plan) != 0) return -1;
  pending.plan = PLAN_NONE;
  if (plan != PLAN_FRESH && plan != PLAN_DROP && plan != PLAN_RESUME) return 0;
  if (carry_out(plan) != 0) return -1;
  if (OUTPUT != 0) return 0;
  // With OUTPUT 0 the data files are no records of this run: left by another run, they would
  // stand beside its records as if they were.
  int r = 0;
  for (int i = 0; i < 3; ++i) r |= remove_file(out_name[i]);
  return r != 0 ? -1 : sync_dir();
}

params_diff finished_params_changed(bool with_seed) {
  if (pending.plan != PLAN_FINISHED) return params_diff();
  return params_compared(pending.done.params, true, with_seed);
}

int finish_finished_run() {
  if (plan_can_be_carried_out(PLAN_FINISHED) != 0) return -1;
  pending.plan = PLAN_NONE;
  log_msg("run already finished (\"%s\" present): nothing to do; remove \"%s\" to start a new run in "
          "this directory\n",
          DONE_FILE, DONE_FILE);
  // The leftovers of a final cleaning that was interrupted after the record.
  return discard_accumulators();
}

int checkpoint_seed() { return resumed_seed; }

int other_records_version(int* istart) {
  *istart = pending.version_of;
  return pending.plan == PLAN_RELEASE ? pending.version : 0;
}

std::string unverified_completion_record(bool* checkpoint_beside) {
  struct stat st;
  *checkpoint_beside = ::lstat(CP_FILE, &st) == 0;
  return pending.plan == PLAN_REFUSED ? pending.why : std::string();
}

const char* population_file() {
  for (const char* name : {CP_FILE, CP_NEW, SIZES_FILE, SIZES_NEW, DONE_FILE, DONE_NEW, acc_name[0], acc_name[1],
                           acc_name[2], acc_name[3]}) {
    // Also a file that cannot be looked at: it may be one.
    struct stat st;
    if (::lstat(name, &st) == 0 || errno != ENOENT) return name;
  }
  return nullptr;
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

int make_checkpoint(int j, long long iidd) {
  // Step 1: every record written so far reaches the disk.
  for (int i : {3, 0, 1, 2}) {
    FILE* s = *stream_of(i);
    if (s == nullptr) continue;
    if (std::fflush(s) != 0 || std::ferror(s) != 0 || ::fsync(outputs[i].fd) != 0) {
      log_file_error("write", out_name[i]);
      return -1;
    }
  }
  if (outputs_as_written() != 0) return -1;
  if (cp_stop_make_after == 1) return 2;
  // Steps 2 to 5: the outputs are appended to their accumulators (only the streams in use),
  // the content sum of each continued over the bytes appended.
  if (last_cp.j < 0) last_cp.seed = idum_run;
  cp_sizes next = last_cp;
  next.j = j;
  next.pp = iidd;
  next.seed = idum_run;
  if (accumulators_as_left("append to") != 0) return -1;
  for (int i = 0; i < NFILES; ++i) {
    if (*stream_of(i) != nullptr) {
      const int r = copy_file(out_name[i], acc_name[i], "a", &next.sum[i], &outputs[i]);
      // The stream is open, so a missing output would lose its records.
      if (r == 1) log_file_error("read", out_name[i], "missing or not a regular file");
      if (r != 0) return -1;
    }
    next.size[i] = file_size(acc_name[i]);
    if (next.size[i] < 0) return -1;
    if (cp_stop_make_after == 2 + i) return 2;
  }
  // Steps 6 and 7: the sizes and content sums of this checkpoint beside those of the one
  // before it, and the parameters of the run.
  const std::string text = format_record(next, last_cp, record_params_words());
  if (write_synced(SIZES_NEW, text) != 0) return -1;
  if (cp_stop_make_after == 6) return 2;
  if (commit_file(SIZES_NEW, SIZES_FILE) != 0) return -1;
  if (cp_stop_make_after == 7) return 2;
  // Steps 8 and 9: the commit, "checkpoint.dat" replaced whole by the complete text.
  char cp[96];
  std::snprintf(cp, sizeof cp, "%d %lld 0  1 ", j, iidd);
  if (write_synced(CP_NEW, cp) != 0) return -1;
  if (cp_stop_make_after == 8) return 2;
  if (commit_file(CP_NEW, CP_FILE) != 0) return -1;
  last_cp = next;
  if (cp_stop_make_after == 9) return 2;
  return 0;
}

void drop_checkpoint(const char* why) {
  if (pending.plan == PLAN_RESUME || pending.plan == PLAN_DROP) plan_drop(why, pending.outputs_go);
}

int clean_checkpoints() { return clean(false, 0, 0); }

int finish_checkpoints(int j, long long iidd) { return clean(true, j, iidd); }
