// The start of a population run in a directory that may hold a run's files: it reads
// "checkpoint.dat", "checkpoint.sizes", "finished.dat", the accumulators and the outputs of a
// finished run, decides what the start will do with them (a fresh start, a checkpoint dropped
// or resumed, a finished run, a start refused) and carries the decision out only once every
// check of the start has passed: the accumulators cut back to the checkpoint, copied back or
// removed, the outputs of a complete checkpoint removed. The messages of a drop are logged and
// told here; those of a refusal are the start's to say, from what this file found.
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"
#include "run/cpfile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "run/textfile.h"

namespace {

// Why read_checkpoint could not read an existing "checkpoint.dat" (empty: it could).
std::string cp_unreadable;
// The seed kept with the checkpoint resumed (0: none resumed).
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

}  // namespace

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
    if (r == 0 || sum != rec.sum[i])
      return "\"" + std::string(out_name[i]) + "\" does not hold the records the run left in it (changed)";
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

void drop_checkpoint(const char* why) {
  if (pending.plan == PLAN_RESUME || pending.plan == PLAN_DROP) plan_drop(why, pending.outputs_go);
}
