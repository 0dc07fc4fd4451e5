// The benchmark: every goal is a ratio between the product and a reference
// measured side by side in this one run. In-process cases run under Google
// Benchmark (repetitions interleaved at random; each ratio is the median of
// the ratios of the repetitions run in the same round); whole programs
// (start-up) are timed as processes, alternated, medians; the heap is
// counted by valgrind's massif. Prints one table ending with "N goals met,
// M missed". Exits 0 whether goals are met or not, 1 when a measurement
// could not be made; aborts when a result is wrong (the ordering must give
// the selection sort's order, the copy every byte).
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
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/resource.h>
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
constexpr int SMALL_FILES = 8;                // 10 entries
constexpr int ROWS_FILES = 15;                // 17 entries: all 15 rows drawn

struct Places {
  std::string work;        // everything below is inside
  std::string big, small;  // card folders of 8192 and 10 entries
  std::string rows;        // card folder of 17 entries
  std::string run_inproc;  // run folder of this process's start-up
  std::string run_big, run_small; // run folders of the start-up program
  std::string copy_source, copy_made, cp_made;
  std::string exe_dir;     // where the helper programs are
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

// Median over the repetitions of a's time over b's, each pair from one
// round (or run); -1 when there is none.
double pair_ratio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    if (a[i] > 0 && b[i] > 0) r.push_back(a[i] / b[i]);
  return r.empty() ? -1 : median(r);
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

void order_product(benchmark::State& state, uint8_t sort) {
  fill_random_table(ORDER_SEED);
  for (auto _ : state) {
    order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
    benchmark::ClobberMemory();
  }
  int p = first_difference(expected_order[sort]);
  if (p >= 0)
    abort_loudly("order_entries, mode " + std::to_string(sort) + ": list position " + std::to_string(p) +
                 " differs from the plain selection sort");
}

void order_reference(benchmark::State& state, uint8_t sort) {
  fill_random_table(ORDER_SEED);
  std::vector<int32_t> got;
  for (auto _ : state) {
    got = reference_order(sort);
    benchmark::DoNotOptimize(got.data());
  }
  if (got != expected_order[sort]) abort_loudly("the reference sort is not repeatable");
}

void scan_product(benchmark::State& state) {
  current_path = places.big;
  for (auto _ : state) {
    scan_directory();
    benchmark::ClobberMemory();
  }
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

void scan_bare(benchmark::State& state) {
  int described = 0;
  for (auto _ : state) {
    described = bare_listing(places.big.c_str());
    benchmark::DoNotOptimize(described);
  }
  if (described != ENTRY_CAPACITY) abort_loudly("the bare listing did not see every entry");
}

// One frame as browser_frame draws and pushes it.
void one_frame() {
  draw_browser_frame();
  if (full_update_done == 0) {
    platform_update_rect(screen, 0, 0, 0, 0);
    full_update_done = 1;
  } else {
    platform_update_rect(screen, 3, 24, 315, 198);
  }
}

void frame_in(benchmark::State& state, const std::string* folder, int expected_entries) {
  current_path = *folder;
  scan_directory();
  if (entries.count != expected_entries) abort_loudly("the folder shown does not hold the expected entries");
  one_frame();
  for (auto _ : state) {
    one_frame();
    benchmark::ClobberMemory();
  }
}

SDL_Surface* full_picture = nullptr;

void full_screen_blit(benchmark::State& state) {
  for (auto _ : state) {
    SDL_BlitSurface(full_picture, nullptr, screen, nullptr);
    benchmark::ClobberMemory();
  }
}

void copy_with_copy_file(benchmark::State& state) {
  static bool verified = false;
  unlink(places.copy_made.c_str());
  for (auto _ : state)
    if (copy_file(places.copy_source, places.copy_made) != 1) abort_loudly("copy_file failed");
  if (!verified && !same_bytes(places.copy_source, places.copy_made)) abort_loudly("copy_file: the copy differs");
  verified = true;
  unlink(places.copy_made.c_str());
}

// cp, then the same flush to the disk that copy_file ends with.
void copy_with_cp(benchmark::State& state) {
  unlink(places.cp_made.c_str());
  for (auto _ : state) {
    if (run_process({"cp", places.copy_source, places.cp_made}) < 0) abort_loudly("cp failed");
    if (!fsync_path(places.cp_made)) abort_loudly("fsync of the cp copy failed");
  }
  unlink(places.cp_made.c_str());
}

// ---- collection of the medians ----

// Seconds per iteration of every repetition, by repetition (with random
// interleaving, repetition i of every case runs in the same round).
struct Series {
  std::vector<double> real, cpu;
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
    }
  }
};

void register_cases() {
  // Many short repetitions, interleaved at random: the cases compared see
  // the same share of whatever else the machine is doing.
  const int reps = quick ? 11 : 41;
  auto fast = [&](benchmark::internal::Benchmark* b) {
    b->Repetitions(reps)->MinTime(quick ? 0.02 : 0.05)->MinWarmUpTime(0.01)
        ->Unit(benchmark::kMicrosecond);
  };
  auto slow = [&](benchmark::internal::Benchmark* b, int repetitions) {
    return b->Repetitions(repetitions)->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  for (uint8_t sort = 1; sort <= 4; sort++) {
    std::string m = std::to_string(sort);
    fast(benchmark::RegisterBenchmark(("order/product/" + m).c_str(), order_product, sort));
    slow(benchmark::RegisterBenchmark(("order/reference/" + m).c_str(), order_reference, sort), quick ? 3 : 7);
  }
  fast(benchmark::RegisterBenchmark("scan/product", scan_product));
  fast(benchmark::RegisterBenchmark("scan/bare", scan_bare));
  fast(benchmark::RegisterBenchmark("frame/8192", frame_in, &places.big, ENTRY_CAPACITY));
  fast(benchmark::RegisterBenchmark("frame/10", frame_in, &places.small, SMALL_FILES + 2));
  fast(benchmark::RegisterBenchmark("frame/17", frame_in, &places.rows, ROWS_FILES + 2));
  fast(benchmark::RegisterBenchmark("blit/full_screen", full_screen_blit));
  slow(benchmark::RegisterBenchmark("copy/copy_file", copy_with_copy_file), quick ? 3 : 9)->UseRealTime();
  slow(benchmark::RegisterBenchmark("copy/cp", copy_with_cp), quick ? 3 : 9)->UseRealTime();
}

// ---- whole programs ----

std::string helper(const char* name) { return places.exe_dir + name; }

struct StartupFigures {
  double product = -1, sdl_only = -1;           // CPU time, user + system
  double ratio = -1;                            // median of the runs' ratios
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
  f.ratio = pair_ratio(a, b);
  f.product_wall = median(a_wall);
  f.sdl_only_wall = median(b_wall);
  f.runs = runs;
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
  std::string name, measured, reference, ratio, goal;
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

double get(const std::string& name) {
  const std::vector<double>* t = times_of(name);
  if (!t) return -1;
  std::vector<double> v;
  for (double x : *t)
    if (x > 0) v.push_back(x);
  return v.empty() ? -1 : median(v);
}

double pair_ratio(const std::string& a, const std::string& b) {
  const std::vector<double>* ta = times_of(a);
  const std::vector<double>* tb = times_of(b);
  return ta && tb ? pair_ratio(*ta, *tb) : -1;
}

// A row comparing two times; ratio = measured / reference when at_most,
// reference / measured (how many times faster) otherwise.
// measured / reference (at_most) or reference / measured (how many times
// faster), from the pair ratio when given, else from the two medians.
Row time_row(const std::string& name, double measured, double reference, bool at_most, double goal,
             double pair = -1) {
  Row r;
  r.name = name;
  r.measured = time_text(measured);
  r.reference = time_text(reference);
  r.goal = at_most ? number_text("<= %.2fx", goal) : number_text(">= %.0fx", goal);
  if (measured <= 0 || reference <= 0) {
    r.ratio = "not measured";
    return r;
  }
  r.measured_ok = true;
  double ratio = at_most ? measured / reference : reference / measured;
  if (pair > 0) ratio = at_most ? pair : 1 / pair;
  r.ratio = at_most || ratio < 10 ? number_text("%.3fx", ratio) : number_text("%.0fx", ratio);
  r.met = at_most ? ratio <= goal : ratio >= goal;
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

  mkdir((places.work + "copy").c_str(), 0755);
  places.copy_source = places.work + "copy/source.bin";
  places.copy_made = places.work + "copy/by-copy_file.bin";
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
  fprintf(stderr, "vorpex_bench: heap, under valgrind's massif\n");
  HeapFigures heap = measure_heap();
  const std::string fs_name = file_system_name(places.work);

  std::vector<Row> rows;
  for (int sort = 1; sort <= 4; sort++) {
    std::string m = std::to_string(sort);
    rows.push_back(time_row("order_entries, 8192 entries, mode " + m + " vs plain selection sort",
                            get("order/product/" + m), get("order/reference/" + m), false, 100,
                            pair_ratio("order/product/" + m, "order/reference/" + m)));
  }
  rows.push_back(time_row("scan_directory, 8192 entries vs bare list + stat", get("scan/product"), get("scan/bare"), true, 1.3,
                          pair_ratio("scan/product", "scan/bare")));
  rows.push_back(time_row("browser frame, 8192 entries vs 10 entries", get("frame/8192"), get("frame/10"), true, 1.05,
                          pair_ratio("frame/8192", "frame/10")));
  {
    Row r = time_row("  (info) browser frame, 8192 vs 17 entries, same 15 rows", get("frame/8192"), get("frame/17"), true, 1,
                     pair_ratio("frame/8192", "frame/17"));
    r.info = true;
    r.goal = "-";
    rows.push_back(r);
  }
  rows.push_back(time_row("browser frame, 8192 entries vs full-screen blit", get("frame/8192"), get("blit/full_screen"), true, 4,
                          pair_ratio("frame/8192", "blit/full_screen")));
  {
    Row r = time_row("paste (copy_file) of 64 MiB vs cp + fsync, throughput", get("copy/copy_file"),
                     get("copy/cp"), false, 0.8, pair_ratio("copy/copy_file", "copy/cp"));
    r.goal = ">= 0.80x";
    double a = get("copy/copy_file"), b = get("copy/cp");
    if (a > 0 && b > 0) {
      r.measured = number_text("%.0f MiB/s", 64 / a);
      r.reference = number_text("%.0f MiB/s", 64 / b);
      double pair = pair_ratio("copy/copy_file", "copy/cp");
      r.ratio = number_text("%.3fx", pair > 0 ? 1 / pair : b / a);
    }
    rows.push_back(r);
  }
  rows.push_back(time_row("start-up to first frame vs SDL init + video mode", startup.product, startup.sdl_only, true, 3, startup.ratio));
  {
    Row r;
    r.name = "heap peak, 8192 entries shown (massif)";
    r.goal = "<= 3.00 MiB";
    if (heap.peak > 0) {
      r.measured_ok = true;
      r.measured = number_text("%.2f MiB", heap.peak / 1048576);
      r.reference = heap.shown > 0 ? number_text("shown %.2f MiB", heap.shown / 1048576) : "-";
      r.ratio = number_text("%.3f of goal", heap.peak / (3.0 * 1048576));
      r.met = heap.peak <= 3.0 * 1048576;
    } else {
      r.measured = r.reference = "-";
      r.ratio = "not measured";
    }
    rows.push_back(r);
  }

  printf("\nMedians. In-process cases: CPU time of the benchmark thread, %d repetitions, randomly interleaved\n"
         "(Google Benchmark). Copies: wall time, %d repetitions each, on %s; cp is followed by an fsync of its\n"
         "copy, as copy_file ends with one. Start-up: CPU time (user + system) of %d alternated runs of each\n"
         "program (wall: %s vs %s). Heap: valgrind massif, peak of useful + allocator bytes over the whole\n"
         "run; \"shown\" is the heap in use while the first frame is on the screen.\n\n",
         quick ? 11 : 41, quick ? 3 : 9, fs_name.c_str(), startup.runs, time_text(startup.product_wall).c_str(),
         time_text(startup.sdl_only_wall).c_str());
  int met = 0, missed = 0;
  printf("%-58s %-13s %-16s %-13s %-12s %s\n", "case", "measured", "reference", "ratio", "goal", "met");
  for (const Row& r : rows) {
    printf("%-58s %-13s %-16s %-13s %-12s %s\n", r.name.c_str(), r.measured.c_str(), r.reference.c_str(), r.ratio.c_str(),
           r.goal.c_str(), r.info ? "-" : r.met ? "yes" : "NO");
    if (!r.info) (r.met ? met : missed)++;
  }
  printf("%d goals met, %d missed\n", met, missed);
  fflush(stdout);

  SDL_Quit();
  remove_tree(places.work);
  bool all_measured = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.measured_ok; });
  return all_measured ? 0 : 1;
}
