// The benchmark: every goal is a ratio between the product and a reference
// measured side by side in this one run, or a count of instructions. In-
// process cases run under Google Benchmark (repetitions of several
// milliseconds, interleaved at random); whole programs (start-up) are timed
// as processes, alternated; each ratio is the ratio of the two medians
// shown. Instructions are counted by valgrind's callgrind, the heap by its
// massif. Prints one table ending with "N goals met, M missed". Exits 0
// whether goals are met or not, 1 when a measurement could not be made;
// aborts when a result is wrong (the ordering must give the selection
// sort's order, every copy every byte).
#include "bench_support.h"

#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "fileops/fileops.h"
#include "model/entries.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t ORDER_SEED = 20240611;
constexpr uint64_t COPY_BYTES = 64ull << 20;
constexpr int BIG_FILES = ENTRY_CAPACITY - 2; // with "." and "..": a full table
constexpr int SMALL_FILES = 8;                // 10 entries: the card of the start-up
constexpr int ROWS_FILES = 15;                // 17 entries: all 15 rows drawn

struct Places {
  std::string work;                         // everything below is inside
  std::string big, small;                   // card folders of 8192 and 10 entries
  std::string rows;                         // card folder of 17 entries
  std::string run_inproc;                   // run folder of this process's start-up
  std::string run_big, run_small, run_rows; // run folders of the start-up program
  std::string copy_source, copy_made, bare_made, cp_made;
  std::string exe_dir; // where the helper programs are
};
Places places;
bool quick = false;

std::vector<int32_t> expected_order[5];

[[noreturn]] void abort_loudly(const std::string& what) {
  fflush(stdout);
  fprintf(stderr, "\n*** vorpex_bench: WRONG RESULT: %s ***\n", what.c_str());
  fflush(stderr);
  abort();
}

double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program with standard output and error thrown away; returns its
// wall time in seconds, or -1 when it could not run or failed, and adds its
// CPU time (user and system) to *cpu when given.
double run_process(const std::vector<std::string>& args, double* cpu = nullptr, const char* env_name = nullptr,
                   const std::string& env_value = std::string()) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  fflush(stdout);
  fflush(stderr);
  double start = now_seconds();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      dup2(null_fd, 2);
    }
    if (env_name) setenv(env_name, env_value.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  double took = now_seconds() - start;
  if (cpu)
    *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

bool fsync_path(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// ---- in-process cases ----

// CPU time of this thread, in seconds.
double thread_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A case measured in this process: what each repetition sets up first
// (untimed), the operation timed, and what is checked after the repetition.
struct InProcessCase {
  std::string name;
  void (*prepare)(int which);
  void (*operation)(int which);
  void (*check)(int which);
  int which; // sort mode, folder, ...
};

// Enough iterations for a repetition of about the given CPU time: a
// repetition of one 30 us frame would measure the clock, not the frame.
int64_t iterations_lasting(const InProcessCase& c, double seconds) {
  c.prepare(c.which);
  c.operation(c.which); // warm
  int64_t n = 1;
  for (;;) {
    double start = thread_seconds();
    for (int64_t k = 0; k < n; k++) c.operation(c.which);
    double took = thread_seconds() - start;
    if (took >= seconds / 4 || n >= (int64_t{1} << 30)) {
      double each = took / static_cast<double>(n);
      int64_t wanted = each > 0 ? static_cast<int64_t>(seconds / each) + 1 : n;
      return std::max<int64_t>(1, wanted);
    }
    n *= 2;
  }
}

void run_case(benchmark::State& state, const InProcessCase* c) {
  c->prepare(c->which);
  for (auto _ : state) {
    c->operation(c->which);
    benchmark::ClobberMemory();
  }
  c->check(c->which);
}

void nothing(int) {}

void order_prepare(int) { fill_random_table(ORDER_SEED); }
void order_product(int sort) {
  order_entries(static_cast<uint8_t>(sort), entries.count, entries.file_count, entries.folder_count + 2);
}
void order_check(int sort) {
  int p = first_difference(expected_order[sort]);
  if (p >= 0)
    abort_loudly("order_entries, mode " + std::to_string(sort) + ": list position " + std::to_string(p) +
                 " differs from the plain selection sort");
}

std::vector<int32_t> reference_got;
void order_reference(int sort) {
  reference_got = reference_order(static_cast<uint8_t>(sort));
  benchmark::DoNotOptimize(reference_got.data());
}
void order_reference_check(int sort) {
  if (reference_got != expected_order[sort]) abort_loudly("the reference sort is not repeatable");
}

void scan_prepare(int) { current_path = places.big; }
void scan_product(int) { scan_directory(); }
void scan_check(int) {
  if (entries.count != ENTRY_CAPACITY) abort_loudly("scan_directory did not fill the table");
}

// What any listing must do: read the folder and each entry's status once.
int bare_listing(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  int fd = dirfd(dir);
  int described = 0;
  struct stat status;
  while (struct dirent* d = readdir(dir))
    if (fstatat(fd, d->d_name, &status, 0) == 0) described++;
  closedir(dir);
  return described;
}

int described = 0;
void scan_bare(int) {
  described = bare_listing(places.big.c_str());
  benchmark::DoNotOptimize(described);
}
void scan_bare_check(int) {
  if (described != ENTRY_CAPACITY) abort_loudly("the bare listing did not see every entry");
}

// One frame as browser_frame draws and pushes it.
void one_frame(int) { show_browser_frame(); }

// The folders a frame is measured in, by which.
enum FrameFolder {
  FRAME_BIG,
  FRAME_ROWS
};

void frame_prepare(int which) {
  current_path = which == FRAME_BIG ? places.big : places.rows;
  scan_directory();
  int expected = which == FRAME_BIG ? ENTRY_CAPACITY : ROWS_FILES + 2;
  if (entries.count != expected) abort_loudly("the folder shown does not hold the expected entries");
  one_frame(which);
}

SDL_Surface* full_picture = nullptr;

void full_screen_blit(int) { SDL_BlitSurface(full_picture, nullptr, screen, nullptr); }

// The copies, each of the 64 MiB file to a file of its own that does not
// exist before.
enum CopyWay {
  COPY_PRODUCT,
  COPY_BARE,
  COPY_CP
};

const std::string& copy_made(int way) {
  return way == COPY_PRODUCT ? places.copy_made : way == COPY_BARE ? places.bare_made : places.cp_made;
}

void copy_prepare(int way) { unlink(copy_made(way).c_str()); }

// The floor of a copy through one 4096-byte buffer: read, write, and one
// fsync at the end, with nothing else.
bool bare_copy(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  static char buffer[COPY_CHUNK_BYTES];
  bool ok = true;
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (write(out, buffer, static_cast<size_t>(got)) != got) {
      ok = false;
      break;
    }
  }
  if (fsync(out) != 0) ok = false;
  close(in);
  return close(out) == 0 && ok;
}

void copy_operation(int way) {
  switch (way) {
  case COPY_PRODUCT:
    if (copy_file(places.copy_source, places.copy_made) != 1) abort_loudly("copy_file failed");
    break;
  case COPY_BARE:
    if (!bare_copy(places.copy_source, places.bare_made)) abort_loudly("the bare copy failed");
    break;
  default: // cp, then the same flush to the disk that copy_file ends with
    if (run_process({"cp", places.copy_source, places.cp_made}) < 0) abort_loudly("cp failed");
    if (!fsync_path(places.cp_made)) abort_loudly("fsync of the cp copy failed");
    break;
  }
}

void copy_check(int way) {
  static bool verified[3] = {false, false, false};
  if (!verified[way] && !same_bytes(places.copy_source, copy_made(way)))
    abort_loudly((way == COPY_PRODUCT ? "copy_file"
                  : way == COPY_BARE  ? "the bare copy"
                                      : "cp") +
                 std::string(": the copy differs"));
  verified[way] = true;
  unlink(copy_made(way).c_str());
}

// ---- collection of the medians ----

// Seconds per iteration of every repetition, by repetition (with random
// interleaving, repetition i of every case runs in the same round).
struct Series {
  std::vector<double> real, cpu;
  int64_t iterations = 0; // a repetition
};
std::map<std::string, Series> series; // by case name

class MedianReporter : public benchmark::BenchmarkReporter {
public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        fprintf(stderr, "  %s: %s\n", run.run_name.function_name.c_str(), run.error_message.c_str());
        continue;
      }
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median")
          fprintf(stderr, "  %-20s median %12.3f us real, %12.3f us cpu, %lld repetitions\n",
                  run.run_name.function_name.c_str(), run.GetAdjustedRealTime() / unit * 1e6,
                  run.GetAdjustedCPUTime() / unit * 1e6, static_cast<long long>(run.repetitions));
        continue;
      }
      Series& s = series[run.run_name.function_name];
      size_t i = static_cast<size_t>(run.repetition_index);
      if (s.real.size() <= i) {
        s.real.resize(i + 1, -1);
        s.cpu.resize(i + 1, -1);
      }
      s.real[i] = run.GetAdjustedRealTime() / unit;
      s.cpu[i] = run.GetAdjustedCPUTime() / unit;
      s.iterations = static_cast<int64_t>(run.iterations);
    }
  }
};

std::vector<InProcessCase> cases; // registered by pointer: filled once, never grown after

int fast_repetitions() { return quick ? 11 : 41; }
int copy_repetitions() { return quick ? 5 : 15; }
constexpr double REPETITION_SECONDS = 0.01; // CPU time of a repetition of a fast case

void register_cases() {
  for (int sort = 1; sort <= 4; sort++) {
    std::string m = std::to_string(sort);
    cases.push_back({"order/product/" + m, order_prepare, order_product, order_check, sort});
    cases.push_back({"order/reference/" + m, order_prepare, order_reference, order_reference_check, sort});
  }
  cases.push_back({"scan/product", scan_prepare, scan_product, scan_check, 0});
  cases.push_back({"scan/bare", nothing, scan_bare, scan_bare_check, 0});
  cases.push_back({"frame/8192", frame_prepare, one_frame, nothing, FRAME_BIG});
  cases.push_back({"frame/17", frame_prepare, one_frame, nothing, FRAME_ROWS});
  cases.push_back({"blit/full_screen", nothing, full_screen_blit, nothing, 0});
  const size_t timed = cases.size();
  cases.push_back({"copy/copy_file", copy_prepare, copy_operation, copy_check, COPY_PRODUCT});
  cases.push_back({"copy/bare", copy_prepare, copy_operation, copy_check, COPY_BARE});
  cases.push_back({"copy/cp", copy_prepare, copy_operation, copy_check, COPY_CP});

  // Repetitions interleaved at random: the cases compared see the same
  // share of whatever else the machine is doing. The reference sorts (a
  // tenth of a second and more) and the copies run once a repetition.
  for (size_t k = 0; k < cases.size(); k++) {
    const InProcessCase* c = &cases[k];
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(c->name.c_str(), run_case, c);
    if (k >= timed) {
      b->Repetitions(copy_repetitions())->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
      continue;
    }
    b->Repetitions(c->name.rfind("order/reference/", 0) == 0 ? (quick ? 3 : 7) : fast_repetitions())
        ->Iterations(iterations_lasting(*c, REPETITION_SECONDS))
        ->Unit(benchmark::kMicrosecond);
  }
}

// ---- whole programs ----

std::string helper(const char* name) { return places.exe_dir + name; }

struct StartupFigures {
  double product = -1, sdl_only = -1;           // CPU time, user + system
  double product_wall = -1, sdl_only_wall = -1; // wall time
  int runs = 0;
};

StartupFigures measure_startup() {
  StartupFigures f;
  const int runs = quick ? 9 : 41;
  std::vector<std::string> product = {helper("vorpex_bench_startup"), places.run_small, places.small};
  std::vector<std::string> bare = {helper("vorpex_bench_sdl_only")};
  for (int k = 0; k < 3; k++) { // warm the caches of both
    if (run_process(product) < 0 || run_process(bare) < 0) return f;
  }
  std::vector<double> a, b, a_wall, b_wall;
  for (int k = 0; k < runs; k++) {
    // Alternate which goes first, so neither always follows the other.
    double ta, tb, ca = 0, cb = 0;
    if (k % 2) {
      ta = run_process(product, &ca);
      tb = run_process(bare, &cb);
    } else {
      tb = run_process(bare, &cb);
      ta = run_process(product, &ca);
    }
    if (ta < 0 || tb < 0) return f;
    a.push_back(ca);
    b.push_back(cb);
    a_wall.push_back(ta);
    b_wall.push_back(tb);
  }
  f.product = median(a);
  f.sdl_only = median(b);
  f.product_wall = median(a_wall);
  f.sdl_only_wall = median(b_wall);
  f.runs = runs;
  return f;
}

// Instructions executed, counted by valgrind's callgrind: they do not
// depend on what else the machine is doing.
constexpr int COUNTED_FRAMES = 100;

// What callgrind counts of a run: all of it, what the program marks with
// its toggles, or the start-up program's run_to_first_frame (main up to
// the first frame pushed).
enum Counted {
  WHOLE_PROCESS,
  MARKED,
  FROM_MAIN_TO_FIRST_FRAME
};

// The instructions callgrind counted in a run of the program; -1 when it
// could not run.
double instructions_of(const std::vector<std::string>& program, Counted counted) {
  std::string out = places.work + "callgrind.out";
  std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
  if (counted != WHOLE_PROCESS) args.push_back("--collect-atstart=no");
  if (counted == FROM_MAIN_TO_FIRST_FRAME) args.push_back("--toggle-collect=run_to_first_frame*");
  args.insert(args.end(), program.begin(), program.end());
  unlink(out.c_str());
  if (run_process(args) < 0) return -1;
  std::ifstream in(out);
  std::string line;
  double total = -1;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0) total = atof(line.c_str() + 7);
  unlink(out.c_str());
  return total;
}

struct InstructionFigures {
  double startup = -1;         // main to the first frame pushed, 10-entry card
  double startup_whole = -1;   // the same run, whole process (dynamic linking included)
  double sdl_only = -1;        // the bare SDL start, whole program
  double idle_frame = -1;      // a browser frame at 8192 entries, nothing pressed
  double scrolling_frame = -1; // the same with the cursor moving a row each frame
  double drawn_big = -1;       // the timed frame: draw and push at 8192 entries
  double drawn_rows = -1;      // the same at 17 entries
  double blit = -1;            // the timed full-screen blit
};

InstructionFigures measure_instructions() {
  InstructionFigures f;
  const std::string product = helper("vorpex_bench_startup");
  f.startup = instructions_of({product, places.run_small, places.small}, FROM_MAIN_TO_FIRST_FRAME);
  f.startup_whole = instructions_of({product, places.run_small, places.small}, WHOLE_PROCESS);
  f.sdl_only = instructions_of({helper("vorpex_bench_sdl_only")}, WHOLE_PROCESS);
  const std::string frames = std::to_string(COUNTED_FRAMES);
  // Per frame, over COUNTED_FRAMES frames marked by the program.
  auto per_frame = [&](const std::string& run, const std::string& card, const char* mode) {
    double n = instructions_of({product, run, card, mode, frames}, MARKED);
    return n > 0 ? n / COUNTED_FRAMES : -1;
  };
  f.idle_frame = per_frame(places.run_big, places.big, "idle");
  f.scrolling_frame = per_frame(places.run_big, places.big, "scroll");
  f.drawn_big = per_frame(places.run_big, places.big, "draw");
  f.drawn_rows = per_frame(places.run_rows, places.rows, "draw");
  f.blit = per_frame(places.run_big, places.big, "blit");
  return f;
}

// Largest heap (useful bytes plus the allocator's own) over the snapshots of
// a massif output file; -1 when there is none.
double massif_heap(const std::string& file, bool peak) {
  std::ifstream in(file);
  std::string line;
  double best = -1, heap = 0;
  while (std::getline(in, line)) {
    if (line.rfind("mem_heap_B=", 0) == 0) {
      heap = atof(line.c_str() + 11);
    } else if (line.rfind("mem_heap_extra_B=", 0) == 0) {
      double total = heap + atof(line.c_str() + 17);
      if (total > best) best = total;
      if (!peak) best = total; // the last snapshot
    }
  }
  return best;
}

struct HeapFigures {
  double peak = -1;  // bytes, the whole run
  double shown = -1; // bytes, while the first frame is on the screen
};

HeapFigures measure_heap() {
  HeapFigures h;
  std::string out = places.work + "massif.out", snap = places.work + "massif.shown";
  double took = run_process({"valgrind", "--tool=massif", "--peak-inaccuracy=0.1", "--massif-out-file=" + out,
                             helper("vorpex_bench_startup"), places.run_big, places.big},
                            nullptr, "VORPEX_BENCH_SNAPSHOT", snap);
  if (took < 0) return h;
  h.peak = massif_heap(out, true);
  h.shown = massif_heap(snap, false);
  return h;
}

// ---- the table ----

struct Row {
  std::string name, measured, reference, ratio, goal, note;
  bool met = false;
  bool measured_ok = false;
  bool info = false; // a figure that explains another row; no goal
};

std::string time_text(double seconds) {
  char text[32];
  if (seconds < 0) return "-";
  if (seconds < 1e-3) snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else if (seconds < 1) snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  else snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

__attribute__((format(printf, 1, 2))) std::string number_text(const char* format, ...) {
  char text[48];
  va_list values;
  va_start(values, format);
  vsnprintf(text, sizeof text, format, values);
  va_end(values);
  return text;
}

// The CPU time of the benchmark's thread (robust on a busy machine); the
// wall time for the copies, which wait for the disk and for cp.
const std::vector<double>* times_of(const std::string& name) {
  auto it = series.find(name);
  if (it == series.end()) return nullptr;
  return name.rfind("copy/", 0) == 0 ? &it->second.real : &it->second.cpu;
}

// Median over the repetitions of a case, seconds an iteration.
double get(const std::string& name) {
  const std::vector<double>* t = times_of(name);
  if (!t) return -1;
  std::vector<double> v;
  for (double x : *t)
    if (x > 0) v.push_back(x);
  return v.empty() ? -1 : median(v);
}

std::string iterations_note(const std::string& name) {
  auto it = series.find(name);
  if (it == series.end()) return std::string();
  return number_text("%lld a repetition", static_cast<long long>(it->second.iterations));
}

// A row comparing two figures by the ratio of the two shown: measured over
// reference when at_most, else reference over measured (how many times
// faster).
Row ratio_row(const std::string& name, const std::string& measured, const std::string& reference, double m, double ref,
              bool at_most, double goal) {
  Row r;
  r.name = name;
  r.measured = m > 0 ? measured : "-";
  r.reference = ref > 0 ? reference : "-";
  r.goal = at_most      ? number_text("<= %.2fx", goal)
           : goal >= 10 ? number_text(">= %.0fx", goal)
                        : number_text(">= %.2fx", goal);
  if (m <= 0 || ref <= 0) {
    r.ratio = "not measured";
    return r;
  }
  r.measured_ok = true;
  double ratio = at_most ? m / ref : ref / m;
  r.ratio = ratio < 10 ? number_text("%.3fx", ratio) : number_text("%.0fx", ratio);
  r.met = at_most ? ratio <= goal : ratio >= goal;
  return r;
}

Row time_row(const std::string& name, double measured, double reference, bool at_most, double goal) {
  return ratio_row(name, time_text(measured), time_text(reference), measured, reference, at_most, goal);
}

Row info_row(Row r) {
  r.info = true;
  r.goal = "-";
  return r;
}

// Copies of 64 MiB compared by their throughput (the reference's time over
// the measured one's).
Row throughput_row(const std::string& name, double measured, double reference, double goal) {
  return ratio_row(name, number_text("%.0f MiB/s", 64 / measured), number_text("%.0f MiB/s", 64 / reference), measured,
                   reference, false, goal);
}

// The text and spaces up to the width, then one more: a column of the table.
std::string padded(const std::string& text, size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 0, ' ') + ' ';
}

std::string instructions_text(double n) { return n < 0 ? "-" : number_text("%.2f M", n / 1e6); }

constexpr double CONSOLE_HZ = 200e6; // the console's ARM920T, about an instruction a cycle

// Instructions, with the bare SDL start as reference and the console's time
// for as many instructions beside them.
Row instructions_row(const std::string& name, double measured, double sdl_start) {
  Row r = ratio_row(name, instructions_text(measured), instructions_text(sdl_start), measured, sdl_start, true, 1);
  r.goal = "-";
  if (measured > 0) r.note = "console ~" + time_text(measured / CONSOLE_HZ);
  return r;
}

const char* file_system_name(const std::string& path) {
  struct statfs fs;
  if (statfs(path.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
  case 0xEF53: return "ext2/3/4";
  case 0x01021994: return "tmpfs";
  case 0x9123683E: return "btrfs";
  case 0x58465342: return "xfs";
  case 0x794C7630: return "overlayfs";
  case 0x4d44: return "vfat";
  default: return "other";
  }
}

// ---- preparation ----

bool prepare(const std::string& base) {
  places.work = make_temp_folder(base);
  if (places.work.empty()) return false;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  places.exe_dir = exe;
  places.exe_dir.resize(places.exe_dir.rfind('/') + 1);

  places.big = places.work + "big/";
  places.small = places.work + "small/";
  places.rows = places.work + "rows/";
  fprintf(stderr, "vorpex_bench: preparing %s\n", places.work.c_str());
  // The small folders hold the names the full one shows first: the frames
  // compared draw the same rows, where they have them.
  if (!make_folder_of_files(places.big, BIG_FILES, 11) ||
      !make_folder_of_first_names(places.small, places.big, SMALL_FILES) ||
      !make_folder_of_first_names(places.rows, places.big, ROWS_FILES))
    return false;
  std::string language;
  {
    std::ifstream in(VORPEX_SOURCE_DIR "/assets/lng/english.lng", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    language = all.str();
  }
  // Run folders as on the card: the language beside the program, settings
  // already written (as after a first start) pointing at the folder shown.
  auto run_folder = [&](const char* name, const std::string& shown) {
    std::string run = places.work + name + "/";
    mkdir(run.c_str(), 0755);
    mkdir((run + "lng").c_str(), 0755);
    write_text(run + "lng/english.lng", language);
    write_text(run + "vorpex.ini", "path_start: " + shown + "\n");
    return run;
  };
  places.run_inproc = run_folder("run-inproc", places.big);
  places.run_big = run_folder("run-big", places.big);
  places.run_small = run_folder("run-small", places.small);
  places.run_rows = run_folder("run-rows", places.rows);

  mkdir((places.work + "copy").c_str(), 0755);
  places.copy_source = places.work + "copy/source.bin";
  places.copy_made = places.work + "copy/by-copy_file.bin";
  places.bare_made = places.work + "copy/by-bare-loop.bin";
  places.cp_made = places.work + "copy/by-cp.bin";
  if (!write_random_file(places.copy_source, COPY_BYTES, 3)) return false;

  fill_random_table(ORDER_SEED);
  for (uint8_t sort = 1; sort <= 4; sort++) {
    expected_order[sort] = reference_order(sort);
    order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
    if (first_difference(expected_order[sort]) >= 0)
      abort_loudly("order_entries, mode " + std::to_string(sort) + ", differs from the plain selection sort");
  }

  // This process starts as the program would, in its own run folder, with
  // the start-up messages thrown away.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (chdir(places.run_inproc.c_str()) != 0) return false;
  platform_set_card_root(places.big.c_str());
  fflush(stdout);
  int kept = dup(1);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  start_up();
  fflush(stdout);
  dup2(kept, 1);
  close(kept);
  close(null_fd);
  if (!screen) return false;
  const SDL_PixelFormat* f = screen->format;
  full_picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, f->Rmask, f->Gmask, f->Bmask, 0);
  if (!full_picture) return false;
  SDL_BlitSurface(screen, nullptr, full_picture, nullptr);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, &interleave[0]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  const char* tmp = getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  for (int k = 1; k < count; k++) {
    std::string a = args[k];
    if (a == "--quick") quick = true;
    else if (a.rfind("--work-dir=", 0) == 0) base = a.substr(11);
    else {
      fprintf(stderr, "usage: vorpex_bench [--quick] [--work-dir=FOLDER] [--benchmark_* options]\n");
      return 2;
    }
  }
  if (!prepare(base)) {
    fprintf(stderr, "vorpex_bench: cannot prepare the measurements in %s\n", base.c_str());
    if (!places.work.empty()) remove_tree(places.work);
    return 1;
  }

  fprintf(stderr, "vorpex_bench: in-process cases (Google Benchmark, medians)\n");
  register_cases();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  fprintf(stderr, "vorpex_bench: start-up, whole programs\n");
  StartupFigures startup = measure_startup();
  fprintf(stderr, "vorpex_bench: instructions, under valgrind's callgrind\n");
  InstructionFigures counted = measure_instructions();
  fprintf(stderr, "vorpex_bench: heap, under valgrind's massif\n");
  HeapFigures heap = measure_heap();
  const std::string fs_name = file_system_name(places.work);

  std::vector<Row> rows;
  auto timed = [&](Row r, const std::string& name) {
    r.note = iterations_note(name);
    rows.push_back(r);
  };
  for (int sort = 1; sort <= 4; sort++) {
    std::string m = std::to_string(sort);
    timed(time_row("order_entries, 8192 entries, mode " + m + " vs plain selection sort", get("order/product/" + m),
                   get("order/reference/" + m), false, 100),
          "order/product/" + m);
  }
  timed(time_row("scan_directory, 8192 entries vs bare list + stat", get("scan/product"), get("scan/bare"), true, 1.3),
        "scan/product");
  // The frames' goals in instructions, which the machine's other work
  // does not move; their CPU times beside them for information.
  {
    Row r = ratio_row("browser frame, 8192 vs 17 entries, instructions", instructions_text(counted.drawn_big),
                      instructions_text(counted.drawn_rows), counted.drawn_big, counted.drawn_rows, true, 1.05);
    if (counted.drawn_big > 0) r.note = "console ~" + time_text(counted.drawn_big / CONSOLE_HZ);
    rows.push_back(r);
  }
  timed(info_row(time_row("  (info) the same, CPU time", get("frame/8192"), get("frame/17"), true, 1.05)),
        "frame/8192");
  rows.push_back(ratio_row("browser frame, 8192 entries vs full-screen blit, instr.",
                           instructions_text(counted.drawn_big), instructions_text(counted.blit), counted.drawn_big,
                           counted.blit, true, 4));
  timed(info_row(time_row("  (info) the same, CPU time", get("frame/8192"), get("blit/full_screen"), true, 4)),
        "frame/8192");
  rows.push_back(throughput_row("paste (copy_file) of 64 MiB vs bare 4096-byte loop", get("copy/copy_file"),
                                get("copy/bare"), 0.95));
  rows.push_back(info_row(
      throughput_row("  (info) paste (copy_file) of 64 MiB vs cp + fsync", get("copy/copy_file"), get("copy/cp"), 1)));
  {
    Row r = instructions_row("start-up, main to first frame, 10 entries, instr.", counted.startup, counted.sdl_only);
    r.goal = "<= 10.00 M";
    r.met = counted.startup > 0 && counted.startup <= 10e6;
    rows.push_back(r);
  }
  rows.push_back(info_row(
      instructions_row("  (info) the same run, whole process, instructions", counted.startup_whole, counted.sdl_only)));
  {
    Row r = info_row(
        time_row("  (info) start-up vs SDL init + video mode, CPU time", startup.product, startup.sdl_only, true, 1));
    r.note = "wall " + time_text(startup.product_wall) + " vs " + time_text(startup.sdl_only_wall);
    rows.push_back(r);
  }
  rows.push_back(info_row(instructions_row("  (info) browser frame, 8192 entries, idle, instructions",
                                           counted.idle_frame, counted.sdl_only)));
  rows.push_back(info_row(instructions_row("  (info) browser frame, 8192 entries, scrolling, instr.",
                                           counted.scrolling_frame, counted.sdl_only)));
  {
    Row r;
    r.name = "heap peak, 8192 entries shown (massif)";
    r.goal = "<= 3.00 MiB";
    if (heap.peak > 0) {
      r.measured_ok = true;
      r.measured = number_text("%.2f MiB", heap.peak / 1048576);
      r.reference = "-";
      r.ratio = number_text("%.3f of goal", heap.peak / (3.0 * 1048576));
      r.met = heap.peak <= 3.0 * 1048576;
      if (heap.shown > 0) r.note = number_text("shown %.2f MiB", heap.shown / 1048576);
    } else {
      r.measured = r.reference = "-";
      r.ratio = "not measured";
    }
    rows.push_back(r);
  }

  printf("\nMedians; every ratio is the ratio of the two medians beside it (measured over reference, or\n"
         "reference over measured where the goal is a number of times faster or a throughput).\n"
         "In-process cases: CPU time of the benchmark thread, %d repetitions of about %.0f ms each (iterations\n"
         "a repetition in the last column), randomly interleaved (Google Benchmark). Copies: wall time, %d\n"
         "repetitions each, on %s; copy_file and the bare loop go through one 4096-byte buffer and end with\n"
         "an fsync, cp is followed by one. Start-up: CPU time (user + system) of %d alternated runs of each\n"
         "program. Instructions: valgrind's callgrind, from main to the first frame pushed for the start-up\n"
         "(and the whole process, SDL's dynamic linking included, for information; the SDL-only program's\n"
         "whole process for scale), %d frames for a frame; the console time assumes 200 million a second. Heap:\n"
         "valgrind's massif, peak of useful + allocator bytes over the whole run; \"shown\" is the heap in\n"
         "use while the first frame is on the screen.\n\n",
         fast_repetitions(), REPETITION_SECONDS * 1e3, copy_repetitions(), fs_name.c_str(), startup.runs,
         COUNTED_FRAMES);
  int met = 0, missed = 0;
  printf("%-60s %-13s %-13s %-13s %-12s %-4s %s\n", "case", "measured", "reference", "ratio", "goal", "met", "info");
  for (const Row& r : rows) {
    std::string line = padded(r.name, 60) + padded(r.measured, 13) + padded(r.reference, 13) + padded(r.ratio, 13) +
                       padded(r.goal, 12) +
                       padded(r.info  ? "-"
                              : r.met ? "yes"
                                      : "NO",
                              4) +
                       r.note;
    line.erase(line.find_last_not_of(' ') + 1);
    printf("%s\n", line.c_str());
    if (!r.info) (r.met ? met : missed)++;
  }
  printf("%d goals met, %d missed\n", met, missed);
  fflush(stdout);

  SDL_Quit();
  remove_tree(places.work);
  bool all_measured = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.measured_ok; });
  return all_measured ? 0 : 1;
}
