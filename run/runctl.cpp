// Run control: start-up as a short sequence of steps in a fixed order, the four command-line
// modes (what sets them apart is decided once, in run_mode), the system loop (one critical
// section of the volunteer-computing library per system, checkpoints every 1000 systems and after
// the last, fraction done), the single-system summary and the end of run. Owns the run-control
// state of runstate and the random-stream seed set-up.
#include "run/runctl.h"
#include "run/runctl_detail.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "binary/binary.h"
#include "binary/roche.h"
#include "boinc_api.h"
#include "numerics/fpenv.h"
#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/draw.h"
#include "run/libfiles.h"
#include "run/log.h"
#include "run/output.h"
#include "run/params.h"
#include "run/records.h"
#include "run/recversion.h"
#include "run/runstate.h"
#include "run/sncount.h"
#include "run/textfile.h"
#include "run/validate.h"
#include "star/zconst.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int CALC_PASSES = 2147483647;

// What sets the four modes of the command line apart, decided once from it; every step of the
// start and the loop asks this, and nothing else, which mode it serves.
struct run_mode {
  run_kind kind;    // which parameters the mode reads and checks (run/paramuse.h)
  bool population;  // no argument or another count: resumes from and writes checkpoints, keeps
                    // a completion record, cleans at the end
  bool counts;      // "calculateMass": draws without evolving, opens no file of its own
  bool single;      // two or four arguments: one system with its trace and summary (runmode 1)
  bool rerun;       // two: the system of a seed and a draw count
  bool four;        // four: the system of two masses, a separation and an eccentricity
};

run_mode mode_of(int argc, char** argv) {
  run_mode m;
  m.counts = argc == 2 && std::strcmp(argv[1], "calculateMass") == 0;
  m.rerun = argc == 3;
  m.four = argc == 5;
  m.single = m.rerun || m.four;
  m.population = !m.single && !m.counts;
  m.kind = m.counts ? RUN_COUNT : m.rerun ? RUN_RERUN : m.four ? RUN_FOUR : RUN_POPULATION;
  return m;
}

// A refusal at start of a combination of parameters (status 2, as the range refusals).
[[noreturn]] void refuse(const char* problem) {
  log_and_tell("invalid parameter: %s\n", problem);
  std::exit(EXIT_BAD_INPUT);
}

// A start under other parameters than those kept with a run's records: said on the terminal
// and in the log (what: the run, "the checkpoint of system 2000" or "the finished run"), with
// what stays as it was (kept) and the way on; nothing is changed (status 2). Values can be put
// back only when every key kept is one this program knows.
[[noreturn]] void refuse_kept(const char* head, const std::string& what, const params_diff& d, const char* kept,
                              const char* restore, const char* anew) {
  std::string text;
  if (!d.changes.empty()) text += head + (": " + what) + " was made with other parameters: " + d.changes + "\n";
  if (!d.unknown.empty())
    text += head + (": " + what) + " was made with parameters this program does not know: " + d.unknown + "\n";
  text += head + (": " + std::string(kept)) + "; ";
  if (d.unknown.empty()) text += std::string("put those values back into \"param.in\" ") + restore + ", or ";
  text += std::string(anew) + "\n";
  log_and_tell("%s", text.c_str());
  std::exit(EXIT_BAD_INPUT);
}

// What a refused start leaves as it was: every file of the run (the library's own files and the
// log still gain their lines).
const char* const NOTHING_CHANGED_RESTART = "no record or checkpoint file was changed";
const char* const NOTHING_CHANGED_FINISHED = "no record was changed";
const char* const NEW_RUN = "remove \"finished.dat\" to start a new run in this directory (its records are then replaced)";

const char* const START_OVER =
    "remove \"checkpoint.dat\", \"checkpoint.sizes\" and the accumulators \"data0.tmp\", \"data1.tmp\", "
    "\"data2.tmp\" and \"error.tmp\" to start it over from its first system";

[[noreturn]] void refuse_restart(int istart, const params_diff& d) {
  refuse_kept("invalid restart", "the checkpoint of system " + std::to_string(istart), d, NOTHING_CHANGED_RESTART,
              "to resume the run", START_OVER);
}

[[noreturn]] void refuse_finished(const params_diff& d) {
  refuse_kept("invalid start", "the finished run in this directory", d, NOTHING_CHANGED_FINISHED, "to keep it as it is",
              NEW_RUN);
}

// A completion record that stands but cannot be read or verified, or whose outputs are not
// those it vouches for (outputs_changed): the records beside it may be a finished run's, so
// they are protected as an intact record protects them, and a new run there is the user's
// decision (status 2).
[[noreturn]] void refuse_unverified_record(bool outputs_changed) {
  bool checkpoint_beside = false;
  const std::string why = unverified_completion_record(&checkpoint_beside);
  log_and_tell("invalid start: %s: %s\ninvalid start: %s; %s\n",
               outputs_changed ? "the records of the finished run in this directory are not those it left"
                               : "the completion record \"finished.dat\" cannot be verified",
               why.c_str(), NOTHING_CHANGED_FINISHED,
               checkpoint_beside ? "remove \"finished.dat\" to go on from the checkpoint beside it" : NEW_RUN);
  std::exit(EXIT_BAD_INPUT);
}

// Records of a release that writes other records than this one, a checkpoint's or a finished
// run's: taken up here they would mix two releases' records, so the start is refused as under
// other parameters (status 2).
[[noreturn]] void refuse_other_release() {
  int istart = -1;
  const int version = other_records_version(&istart);
  const std::string what = istart >= 0 ? "the checkpoint of system " + std::to_string(istart)
                                       : std::string("the finished run in this directory");
  const char* head = istart >= 0 ? "invalid restart" : "invalid start";
  log_and_tell("%s: %s was made by a release of records version %d; this release writes records version %d\n"
               "%s: %s; go on with the release that made it, or %s\n",
               head, what.c_str(), version, RECORDS_VERSION, head,
               istart >= 0 ? NOTHING_CHANGED_RESTART : NOTHING_CHANGED_FINISHED, istart >= 0 ? START_OVER : NEW_RUN);
  std::exit(EXIT_BAD_INPUT);
}

// "log.txt" for appending, opened without blocking: a FIFO of that name that nobody reads
// fails to open instead of holding the start for ever (one with a reader still serves).
FILE* open_log() {
  const int fd = ::open("log.txt", O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = ::fdopen(fd, "a");
  if (f == nullptr) ::close(fd);
  return f;
}

[[noreturn]] void end_on_file_error() {
  log_msg("run ended after a file error\n");
  std::exit(EXIT_IO);
}

int bad_arg(const char* name, const char* text, const char* reason) {
  std::fprintf(stderr, "invalid argument: %s = %s: %s\n", name, text, reason);
  return 1;
}

// A number that is the whole text and finite.
bool parse_double(const char* text, double* v) {
  char* end = nullptr;
  errno = 0;
  *v = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*v);
}

// A decimal integer that is the whole text; values beyond 64 bits are clamped (ERANGE).
bool parse_integer(const char* text, long long* v) {
  char* end = nullptr;
  errno = 0;
  *v = std::strtoll(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int check_args(int argc, char** argv, long long* seed, long long* count) {
  if (argc == 3) {
    if (!parse_integer(argv[1], seed)) return bad_arg("idum", argv[1], "not an integer");
    if (!parse_integer(argv[2], count) || errno == ERANGE)
      return bad_arg("iidd", argv[2], "not an integer");
    if (*count < 0) return bad_arg("iidd", argv[2], "a draw count must not be negative");
    static_assert(MAX_REPLAY_DRAWS == 1000000000000LL, "the message names the limit");
    if (*count > MAX_REPLAY_DRAWS) return bad_arg("iidd", argv[2], "a draw count must be at most 1000000000000");
    return 0;
  }
  const char* name[4] = {"Ma", "Mb", "a", "e"};
  double v[4];
  for (int i = 0; i < 4; ++i)
    if (!parse_double(argv[1 + i], &v[i])) return bad_arg(name[i], argv[1 + i], "not a finite number");
  // Masses the drawn populations reach (Mmaxa is at most 200 Msun: above, at some
  // metallicities, the fits swell a star past every radius a default population has), and
  // separations far beyond both ends of those drawn (about 0.02 Rsun to 2e7 Rsun); outside
  // them periods and spins are no longer numbers.
  for (int i = 0; i < 2; ++i)
    if (!(v[i] >= 0.001 && v[i] <= 200))
      return bad_arg(name[i], argv[1 + i], "a mass must be from 0.001 to 200 (Msun)");
  if (!(v[2] >= 0.001 && v[2] <= 1e9))
    return bad_arg(name[2], argv[3], "a separation must be from 0.001 to 1e9 (Rsun)");
  if (!(v[3] >= 0 && v[3] < 1)) return bad_arg("e", argv[4], "must be at least 0 and below 1");
  return 0;
}

namespace {

// Integer part of part * 100 / whole, in 64 bits; 0 when whole is 0.
int percent(long long part, long long whole) {
  return whole == 0 ? 0 : static_cast<int>(part * 100 / whole);
}

void sleep_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The end of every run that got as far as its log: the end line, the pause, the library's
// finish, which ends the process with status 0.
[[noreturn]] void end_run() {
  log_tprev = std::time(nullptr);
  const char* date = std::ctime(&log_tprev);
  log_msg("PROGRAM END %s", date != nullptr ? date : "\n");
  sleep_ms(2000);
  boinc_finish(0);
  std::exit(0);  // not reached: boinc_finish ends the process
}

void print_summary(const sys_rec& S) {
  std::printf("\n t: %.1f, Ma: %.3f, Mb: %.3f, Ra: %f, Rb: %f, a: %g, e: %f, Ka: %d, Kb: %d\n", S.t, S.A.M,
              S.B.M, S.A.R, S.B.R, S.a, S.e, S.A.K, S.B.K);
  std::printf(" mtflag1a: %d, mtflag1b: %d, mtflag1ab: %d, flagbra: %d, flagbrb: %d\n", S.mtflag1a,
              S.mtflag1b, S.mtflag1ab, S.A.flagbr, S.B.flagbr);
  std::printf(" darwin: %d\n", S.darwin);
  for (int i = 0; i < SN_BINS; ++i) std::printf("%d ", sn_stripped[i]);
  std::printf("\n");
  for (int i = 0; i < SN_BINS; ++i) std::printf("%d ", sn_envelope[i]);
  for (int i = 0; i < SN_BINS; ++i) std::printf("%d ", sn_direct[i]);
  std::printf("\n");
  std::fflush(nullptr);
}

// The "calculateMass" tally: the user's mass ranges and the running sums (Msun).
struct mass_tally {
  double Mmina, Mmaxa, Mminb, Mmaxb;
  long long count;
  long long counted;
  double Mtot, Mtot_bin, Mtot_sin, Mtot_sin22;
};

// One mass pass on the drawn system S; true when enough systems fell into the user's ranges.
bool mass_pass(mass_tally& m, const sys_rec& S, int j) {
  if (j % 1000000 == 0) {
    std::printf("%d/%d (%d%%)  %d/%d (%d%%)  Mtot: %g\n", static_cast<int>(m.counted), static_cast<int>(m.count),
                percent(m.counted, m.count), j, CALC_PASSES, percent(j, CALC_PASSES), m.Mtot);
    std::fflush(stdout);
  }
  double Msin;
  if (BINARY_FRACTION == 1)
    Msin = S.A.Mzams < 10 ? get_M(0.08, 10) : 0.0;
  else
    Msin = get_M(0.08, 150);
  const double MA = S.A.Mzams, MB = S.B.Mzams;
  if (m.Mmina <= MA && MA <= m.Mmaxa && m.Mminb <= MB && MB <= m.Mmaxb) m.counted += 1;
  if (Msin >= 22) m.Mtot_sin22 += Msin;
  m.Mtot_bin += (MB + MA);
  m.Mtot_sin += Msin;
  m.Mtot += (MB + MA) + Msin;
  // One less than the number asked for: a count of 1 stops after the first pass.
  if (m.counted >= m.count - 1) {
    std::printf("Mtot: %.3g\n", m.Mtot);
    std::printf("Mtot_bin: %.3g; Mtot_sin: %.3g; Mtot_sin22: %.3g\n", m.Mtot_bin, m.Mtot_sin, m.Mtot_sin22);
    return true;
  }
  return false;
}

// A standalone run: the library sends the standard error to "stderr.txt" (or, when that cannot
// be made, nowhere), so a refusal at start would never reach the terminal of the user who
// started the run. Until the run has started, the standard error stays the terminal; after it,
// what ends the run is told on the terminal too (fp_term).
int term_fd = -1;        // the standard error the process was started with
int redirected_fd = -1;  // the library's, while the terminal stands in for it

void keep_terminal_stderr() { term_fd = ::fcntl(2, F_DUPFD_CLOEXEC, 3); }

void startup_stderr_to_terminal() {
  if (term_fd < 0) return;
  if (::fcntl(2, F_GETFD) < 0) {
    // The library could not make "stderr.txt" and left the standard error closed: the
    // terminal serves for the whole run (and no file opened later takes its place).
    ::dup2(term_fd, 2);
    FILE* f = ::fdopen(::fcntl(term_fd, F_DUPFD_CLOEXEC, 3), "w");
    if (f != nullptr) {
      std::setvbuf(f, nullptr, _IONBF, 0);
      stderr = f;
    }
    return;
  }
  if (!boinc_is_standalone()) return;  // under a client "stderr.txt" is where it is read
  std::fflush(stderr);
  redirected_fd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  ::dup2(term_fd, 2);
}

// An unbuffered stream on the terminal's descriptor, which it takes over; nullptr when none can
// be made.
FILE* terminal_stream() {
  FILE* f = ::fdopen(term_fd, "w");
  if (f == nullptr) return nullptr;
  term_fd = -1;
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// The run has started: the standard error goes where the library sent it, and the terminal of a
// run started by hand is kept for what ends the run (and for the error lines of a single system
// beside a population run, which has no "error.dat" of its own).
void startup_done() {
  if (term_fd < 0) return;
  std::fflush(stderr);
  if (redirected_fd >= 0) {
    ::dup2(redirected_fd, 2);
    ::close(redirected_fd);
    redirected_fd = -1;
    fp_term = terminal_stream();
  }
  if (term_fd >= 0) ::close(term_fd);
  term_fd = -1;
}

// ---- The steps of the start, in their order.

// Before the library starts, and so before any file is changed (the log included): its own
// files, which it would open even as a FIFO and wait on for ever, and the directory's lock. A
// second process started by hand in a held directory is told at once; under a client the
// library's answer stands (it waits for the task's previous process, then exits for the client
// to start the task again later).
void check_library_files_and_lock() {
  std::string why;
  const char* const name = unusable_library_file(&why);
  if (name != nullptr) {
    std::fprintf(stderr,
                 "file error: cannot start: the BOINC library's file \"%s\" %s (remove it to run in this "
                 "directory); no file was changed\n",
                 name, why.c_str());
    std::exit(EXIT_IO);
  }
  const dir_lock lock = take_directory_lock(&why);
  if (lock == LOCK_TAKEN || !started_by_hand()) return;
  if (lock == LOCK_HELD) {
    std::fprintf(stderr, "invalid start: another binpop process runs in this directory (it holds \"boinc_lockfile\"); "
                         "no file was changed; start again once it has ended\n");
    std::exit(EXIT_BAD_INPUT);
  }
  std::fprintf(stderr, "file error: %s\n", why.c_str());
  std::exit(EXIT_IO);
}

// The library, the terminal kept for the start, and the log with its first line.
void start_library_and_log() {
  keep_terminal_stderr();
  boinc_init();
  startup_stderr_to_terminal();
  fp_log = open_log();
  if (fp_log == nullptr) {
    std::fprintf(stderr, "file error: cannot open \"log.txt\": %s\n", std::strerror(errno));
    std::exit(EXIT_IO);
  }
  log_t0 = std::time(nullptr);
  log_tprev = std::time(nullptr);
  const char* date = std::ctime(&log_t0);
  log_msg("PROGRAM START: %s", date != nullptr ? date : "\n");
}

// The files of a population run found in the directory, and what the start will do with them
// (decided only: nothing is changed before every check of the start has passed).
struct found_run {
  int state;      // 0: go on; 1: a finished run; 2: a completion record that cannot be verified;
                  // 3: records of another records version; 4: outputs not those of the finished run
  int istart;     // last system whose records are safely accumulated (-1: none)
  long long pp;   // draws to replay
  int n;          // checkpoint state; >= 0: the generator is advanced by pp draws
};

// Only a population run resumes from (and writes) checkpoints; the other modes leave a
// population run's checkpoint and accumulators alone.
found_run find_population_run(const run_mode& m) {
  found_run f = {0, -1, 0, -1};
  if (!m.population) return f;
  f.state = resume_checkpoint(&f.istart, &f.pp, &f.n);
  if (f.state < 0) end_on_file_error();
  return f;
}

// The seed from the clock, then every default and "param.in" over them.
void read_parameters() {
  idum = clock_seed(std::time(nullptr));
  set_defaults();
  const int read = read_param();
  if (read == 1) std::exit(10);
  if (read < 0) end_on_file_error();
}

void check_seed(const run_mode& m) {
  if (idum >= -1000000 && idum < 0) return;
  // The fatal text below says the opposite of the rule: the log and the standard error say
  // the rule itself.
  log_and_tell("%s", seed_refusal().c_str());
  // The fatal text goes to "error.dat" only where no population run's records stand: those
  // of an interrupted or finished run stay as they are, and the text goes to the standard
  // error ("calculateMass" opens no file of its own).
  if (!m.counts && population_file() == nullptr) {
    std::string why;
    fp_err = open_regular_for_write("error.dat", "w", &why);
  }
  seed_fatal();
}

void check_parameters(const run_mode& m) {
  if (!m.counts) {
    if (validate_params(m.kind) != 0) std::exit(EXIT_BAD_INPUT);
    return;
  }
  // Mass counting draws over 0.08 to 150 Msun whatever the user's ranges, which only select
  // the systems counted: the drawing check applies to the ranges actually drawn.
  if (validate_count_ranges() != 0) std::exit(EXIT_BAD_INPUT);
  const double user[4] = {Mmina, Mmaxa, Mminb, Mmaxb};
  Mmina = 0.08;
  Mmaxa = 150;
  Mminb = 0.08;
  Mmaxb = 150;
  const int bad = validate_params(RUN_COUNT);
  Mmina = user[0];
  Mmaxa = user[1];
  Mminb = user[2];
  Mmaxb = user[3];
  if (bad != 0) std::exit(EXIT_BAD_INPUT);
  const char* problem = count_ranges_problem(user[0], user[1], user[2], user[3], num_tested, CALC_PASSES);
  if (problem != nullptr) refuse(problem);
}

// A completion record stands. One that agrees with the files beside it marks the run finished:
// started again under its own parameters it only ends (its outputs stand as they are); under
// others, the size included, it is refused, as is a record that cannot be verified: a new run
// there is the user's decision.
[[noreturn]] void end_at_completion_record(const found_run& f) {
  if (f.state == 2 || f.state == 4) refuse_unverified_record(f.state == 4);
  const params_diff d = finished_params_changed(param_was_set(*param_row("idum")));
  if (!d.changes.empty() || !d.unknown.empty()) refuse_finished(d);
  if (finish_finished_run() != 0) end_on_file_error();
  std::printf("run already finished: its records stand in this directory; remove \"finished.dat\" to start a "
              "new run here\n");
  std::fflush(stdout);
  end_run();
}

// The seed of the run, logged. A resumed run goes on with the seed that drew its first systems;
// one that "param.in" sets otherwise is a change of parameters, refused with the others.
void take_seed(const run_mode& m, const found_run& f) {
  if (m.population && f.n >= 0 && f.istart < num_tested) {
    const int kept = checkpoint_seed();
    if (kept != idum && !param_was_set(*param_row("idum"))) {
      log_msg("checkpoint: seed %d kept with the checkpoint (not the seed %d of this start)\n", kept, idum);
      idum = kept;
    } else if (kept == idum) {
      log_msg("checkpoint: seed %d kept with the checkpoint\n", kept);
    }
  }
  idum_run = idum;
  log_msg("idum: %d; num_tested: %d\n", idum, num_tested);
}

// Whether the checkpoint found is this run's: one beyond the last system belongs to a run of
// other parameters (its records are not this run's, so the run starts afresh rather than end
// with no system evolved); one made under other parameters, the seed among them, is not resumed
// and nothing is changed until they are put back or the run is started over.
void judge_checkpoint(const run_mode& m, found_run* f) {
  if (!m.population) return;
  if (f->istart >= 0 && f->istart >= num_tested) {
    char why[128];
    std::snprintf(why, sizeof why, "last system %d is beyond num_tested %d", f->istart, num_tested);
    drop_checkpoint(why);
    f->istart = -1;
    f->pp = 0;
    f->n = -1;
  }
  if (f->istart < 0) return;
  const params_diff d = checkpoint_params_changed(param_was_set(*param_row("idum")));
  if (!d.changes.empty() || !d.unknown.empty()) refuse_restart(f->istart, d);
}

// The generator takes seeds up to its modulus in size.
void check_rerun_seed(const run_mode& m, char** argv, long long seed) {
  if (!m.rerun || seed_is_valid(seed)) return;
  log_and_tell("invalid argument: idum = %s: the seed of a re-run must be from -161803398 to 161803398\n", argv[1]);
  std::exit(1);
}

// The files the run writes: a population run carries out what the start decided with the files
// it found; then the outputs are opened. The single-system modes write their own records, but
// never over those of a population run: in a directory that holds one, every file of it stays
// as it is and the error lines go to the terminal. "calculateMass" writes no record.
void prepare_files(const run_mode& m) {
  if (m.population && settle_checkpoint() != 0) end_on_file_error();
  const char* const population = m.single ? population_file() : nullptr;
  if (population != nullptr) {
    log_and_tell("records of this system not written: this directory holds a population run (\"%s\"), whose files "
                 "stay as they are; its error lines go to the standard error. Run it in a directory without a "
                 "population run to have its records\n",
                 population);
    return;
  }
  if (!m.counts && open_outputs() != 0) end_on_file_error();
}

// The random stream where the run begins: advanced over the draws of the checkpoint resumed, or
// over those before the system of a re-run. Returns the number of passes of the loop.
int set_up_stream(const run_mode& m, const found_run& f, long long seed_arg, long long count_arg) {
  if (f.n >= 0) {
    iidd = 0;
    for (long long i = 0; i < f.pp; ++i) ran_sub(&idum);
    iidd_old = iidd;
    log_msg("checkpoint: random number generator initialised: %lld\n", iidd);
  }
  runmode = m.single ? 1 : 0;
  if (m.rerun) {
    idum = static_cast<int>(seed_arg);
    iidd_old = count_arg;
    log_msg("ARGS: idum: %d; iidd: %lld\n", idum, iidd_old);
    idum_run = idum;
    for (long long i = 0; i < iidd_old; ++i) ran_sub(&idum);
  }
  return m.single ? 1 : m.counts ? CALC_PASSES : num_tested;
}

// "calculateMass" counts by the user's mass ranges and draws over 0.08 to 150 Msun.
mass_tally start_count() {
  std::printf("Calculating the total Mass\n");
  mass_tally tally = {};
  tally.Mmina = Mmina;
  tally.Mmaxa = Mmaxa;
  tally.Mminb = Mminb;
  tally.Mmaxb = Mmaxb;
  Mmina = 0.08;
  Mmaxa = 150;
  Mminb = 0.08;
  Mmaxb = 150;
  tally.count = num_tested;
  return tally;
}

// ---- The system loop.

// The systems from istart + 1 to d - 1, each in one critical section; the population run makes
// its checkpoints and, after the last system, its final cleaning. Returns the last system.
sys_rec run_systems(const run_mode& m, int argc, char** argv, int istart, int d, mass_tally* tally) {
  const sys_pair blank = blank_pair();
  sys_rec S = blank.current, P = blank.previous;
  bool cleaned = false;
  for (long long jj = static_cast<long long>(istart) + 1; jj < d; ++jj) {
    const int j = static_cast<int>(jj);
    boinc_begin_critical_section();
    iidd_old = iidd;
    tbirth = get_flat(0, 0);
    tevol = hub_val - tbirth;
    S = draw_system(argc, argv);
    P = copy_binary(S);
    if (OUTPUT == 902) {
      S.A.K = 7;
      S.B.K = 7;
      P.A.K = 7;
      P.B.K = 7;
    }
    if (m.counts) {
      const bool done = mass_pass(*tally, S, j);
      boinc_end_critical_section();
      if (done) break;
      continue;
    }
    if (m.four) {
      S.A.Mzams = std::atof(argv[1]);
      S.B.Mzams = std::atof(argv[2]);
      S.a0 = std::atof(argv[3]);
      S.e0 = std::atof(argv[4]);
      S = set_rl(S);
    }
    snA_post = blank_pair();
    snB_post = blank_pair();
    snA_pre = blank_pair();
    snB_pre = blank_pair();
    const sys_pair fin = evolve_system(S, P, tevol);
    S = fin.current;
    P = fin.previous;
    if (OUTPUT == 8 && (S.flagcoal == 1 || S.flagmerge == 1) && tevol > S.t && S.A.K != K_MASSLESS &&
        S.B.K != K_MASSLESS)
      out_data2_line(fp_data2, S);
    if (OUTPUT == 8 && S.binary == 0) out_data0_block(fp_data0, S, snA_post, snB_post);
    if (j != 0 && (j % 1000 == 0 || j == d - 1)) {
      // The library enters a critical section only when it answers 1, and leaves one at
      // boinc_checkpoint_completed either way: enter one for the answer 0, so the pass's own
      // section stays in force to its end.
      if (boinc_time_to_checkpoint() == 0) boinc_begin_critical_section();
      log_msg("making checkpoint: j: %d; iidd: %lld\n", j, iidd);
      if (make_checkpoint(j, iidd) != 0) end_on_file_error();
      // The records now lie in the accumulators: the outputs start empty again.
      if (close_outputs() != 0 || open_outputs() != 0) end_on_file_error();
      boinc_checkpoint_completed();
    }
    boinc_fraction_done(static_cast<double>(j) / d);
    if (j == d - 1 && d != 1) {
      if (finish_checkpoints(j, iidd) != 0) end_on_file_error();
      cleaned = true;
    }
    boinc_end_critical_section();
  }
  // A run stopped after its last checkpoint but before the final cleaning has no pass left:
  // the cleaning is done now.
  if (m.population && !cleaned && istart >= 0 && static_cast<long long>(istart) + 1 >= d) {
    boinc_begin_critical_section();
    if (finish_checkpoints(d - 1, iidd) != 0) end_on_file_error();
    boinc_end_critical_section();
  }
  return S;
}

}  // namespace

int clock_seed(time_t t) {
  const int s = -static_cast<int>(std::fmod(static_cast<double>(t), 1000000.0));
  // A whole multiple of 1000000 s would give 0, which no seed check accepts: the same residue
  // taken at the other end of the range.
  return s == 0 ? -1000000 : s;
}

int binpop_main(int argc, char** argv) {
  // After every library's load-time constructor, before any arithmetic of the run.
  set_fp_env();
  const run_mode m = mode_of(argc, argv);
  long long seed_arg = 0, count_arg = 0;
  if (m.single && check_args(argc, argv, &seed_arg, &count_arg) != 0) return EXIT_BAD_INPUT;

  check_library_files_and_lock();
  start_library_and_log();
  log_msg("records version %d\n", RECORDS_VERSION);
  found_run found = find_population_run(m);
  read_parameters();
  check_seed(m);
  check_parameters(m);
  if (found.state == 3) refuse_other_release();
  if (found.state != 0) end_at_completion_record(found);
  take_seed(m, found);
  judge_checkpoint(m, &found);
  check_rerun_seed(m, argv, seed_arg);
  prepare_files(m);
  const int d = set_up_stream(m, found, seed_arg, count_arg);
  set_zconst();
  clear_sn_counters();
  mass_tally tally = m.counts ? start_count() : mass_tally{};
  startup_done();

  const sys_rec S = run_systems(m, argc, argv, found.istart, d, &tally);
  if (m.single) print_summary(S);
  if (close_outputs() != 0) end_on_file_error();
  end_run();
}
