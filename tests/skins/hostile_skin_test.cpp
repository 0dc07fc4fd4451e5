// Skins made to hurt the start: pictures whose decoding would take minutes
// or more memory than the console has. Each is refused for what it would
// cost, before a decoder sees it, and the start goes on with the built-in
// picture of its role; the largest pictures the roles take start within a
// bounded memory and a bounded count of instructions.
#include "skins/skin.h"

#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "platform/script.h"
#include "support/emulation.h"
#include "support/fixture.h"
#include "support/memory_limit.h"
#include "support/pictures.h"

#include "builtin_images.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// A picture of one colour, saved as PNG or BMP at the size given.
std::string plain_picture(bool png, int w, int h, Uint8 r, Uint8 g, Uint8 b, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!s) return "";
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  const bool saved = png ? save_surface_png(s, path) : SDL_SaveBMP(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return saved ? read_file(path) : "";
}

struct Hostile {
  const char* name;
  std::string (*make)(int k, const std::string& path); // the file's bytes for role k
  PictureFate fate;
};

const Hostile hostile[] = {
    // A few kilobytes of scans that each go over every pixel again.
    {"a JPEG of 5000 scans", [](int, const std::string&) { return progressive_jpeg(48, 32, 5000); },
     PICTURE_TOO_MANY_SCANS},
    {"a JPEG of one scan too many",
     [](int, const std::string&) { return progressive_jpeg(48, 32, PICTURE_SCANS_MAX + 1); }, PICTURE_TOO_MANY_SCANS},
    {"a JPEG of as many scans as a picture may have",
     [](int, const std::string&) { return progressive_jpeg(48, 32, PICTURE_SCANS_MAX); }, PICTURE_READ},
    // SDL_image would show its first half and grey below.
    {"a JPEG cut in half",
     [](int, const std::string&) {
       const std::string whole = progressive_jpeg(48, 32, 30);
       return whole.substr(0, whole.size() / 2);
     },
     PICTURE_UNDECODABLE},
    {"a BMP of one byte more than the role takes",
     [](int k, const std::string& path) {
       const std::string small = plain_picture(false, 4, 4, 1, 2, 3, path);
       return small + std::string(size_t(picture_bytes_max(k)) + 1 - small.size(), '\0');
     },
     PICTURE_FILE_TOO_LARGE},
    {"a PNG of one row more than the role takes",
     [](int k, const std::string& path) {
       return plain_picture(true, 2 * skin_pictures[k].w, 2 * skin_pictures[k].h + 1, 9, 9, 9, path);
     },
     PICTURE_TOO_LARGE},
    {"a BMP of the most pixels the role takes",
     [](int k, const std::string& path) {
       return plain_picture(false, 2 * skin_pictures[k].w, 2 * skin_pictures[k].h, 9, 9, 9, path);
     },
     PICTURE_READ},
};

struct HostilePictures : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    start_dir = dir.path.substr(0, dir.path.size() - 1);
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/hostile");
    discover_skins();
    settings.skin = 1;
    settings.gamma = 0.8f;
    settings.button_navigate = BUTTON_A;
    settings.button_use_tool = BUTTON_B;
  }
  void TearDown() override {
    (void)chdir("/");
    SDL_Quit();
  }
};

// Every role, every file: refused or taken as the table says; a refused
// one leaves the built-in picture on the role's surface.
TEST_F(HostilePictures, EachIsJudgedByWhatItWouldCostBeforeItIsDecoded) {
  ASSERT_EQ(skin_list[1], "hostile");
  const BuiltinImage* builtins[SKIN_PICTURE_COUNT] = {&builtin_bg_png, &builtin_fonte_png, &builtin_icones_png,
                                                      &builtin_outils_png};
  SDL_Surface* Skin::*surfaces[SKIN_PICTURE_COUNT] = {&Skin::backdrop, &Skin::font, &Skin::icons, &Skin::tools};
  for (const Hostile& c : hostile) {
    for (int k = 0; k < SKIN_PICTURE_COUNT; k++) {
      SCOPED_TRACE(std::string(c.name) + " as " + skin_pictures[k].file);
      const std::string path = dir.path + "skin/hostile/" + skin_pictures[k].file;
      write_file(path, c.make(k, path));
      PictureFate fate = PICTURE_MISSING;
      SDL_Surface* decoded = decode_skin_picture(path.c_str(), k, &fate);
      EXPECT_EQ(fate, c.fate);
      EXPECT_EQ(decoded != nullptr, c.fate == PICTURE_READ);
      SDL_FreeSurface(decoded);

      load_skin();
      SDL_RWops* source = SDL_RWFromConstMem(builtins[k]->data, static_cast<int>(builtins[k]->size));
      SDL_Surface* builtin_decoded = IMG_LoadPNG_RW(source);
      SDL_RWclose(source);
      SDL_Surface* builtin = convert_skin_picture(builtin_decoded, k);
      SDL_FreeSurface(builtin_decoded);
      SDL_Surface* shown = skin.*surfaces[k];
      ASSERT_NE(shown, nullptr);
      ASSERT_NE(builtin, nullptr);
      const bool is_builtin = shown->w == builtin->w && shown->h == builtin->h &&
                              memcmp(shown->pixels, builtin->pixels, size_t(shown->pitch) * size_t(shown->h)) == 0;
      EXPECT_EQ(is_builtin, c.fate != PICTURE_READ);
      SDL_FreeSurface(builtin);
      unlink(path.c_str());
    }
  }
}

// ---- the start with the largest pictures the roles take ----

// The largest skin of each form: every picture at four times the pixels
// the screens use of its role (the background 640x480), one colour; the
// JPEG ones grey, of the most scans a picture may have.
enum class Form {
  png,
  bmp,
  jpeg
};

void write_largest_skin(const std::string& folder, Form form) {
  make_dir(folder);
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++) {
    const std::string path = folder + skin_pictures[k].file;
    const int w = 2 * skin_pictures[k].w, h = 2 * skin_pictures[k].h;
    if (form == Form::jpeg) write_file(path, progressive_jpeg(w, h, PICTURE_SCANS_MAX));
    else plain_picture(form == Form::png, w, h, 40, 80, 120, path);
  }
}

// What a skin may add to the memory the start takes while its pictures
// load: the largest picture, decoded, with its file and the surfaces kept.
// The start with the built-in skin takes 1.5 MiB of heap on the console's
// kind of program (the 8192-entry table, the screen, the built-in
// pictures); with a skin's 8 MiB more it stays far within the 32 MiB that
// Linux has of the console's 64 MiB.
const long long SKIN_ROOM = 8LL << 20;

// Plays vorpex-replay in the run folder under an address-space limit of
// the bytes given (the whole program: on the desktop mostly its shared
// libraries), with a script that shoots the first frame; its exit status,
// 128 and more for a signal.
int play_under_limit(const std::string& run, long long limit) {
  unlink((run + "out.png").c_str());
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(run.c_str()) != 0 || !freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(3);
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    execl(VORPEX_BINARY_DIR "/src/vorpex-replay", "vorpex-replay", "--card", (run + "card").c_str(), "shot.txt",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The top left pixel of the first frame shot (the background's, which no
// panel covers), as red, green and blue; -1 when there is no shot.
long shot_corner(const std::string& run) {
  SDL_Surface* shot = IMG_Load((run + "out.png").c_str());
  if (!shot) return -1;
  Uint8 r, g, b;
  Uint32 value = 0;
  memcpy(&value, shot->pixels, shot->format->BytesPerPixel);
  SDL_GetRGB(value, shot->format, &r, &g, &b);
  SDL_FreeSurface(shot);
  return long(r) << 16 | long(g) << 8 | b;
}

// A colour as the 16-bit screen holds it and a shot gives it back: each
// channel's bits repeated below them.
long in_16_bits(int r, int g, int b) {
  r = (r >> 3) << 3 | r >> 5;
  g = (g >> 2) << 2 | g >> 6;
  b = (b >> 3) << 3 | b >> 5;
  return long(r) << 16 | long(g) << 8 | b;
}

// The least address-space limit, to 64 KiB, in which the program in the
// run folder starts with the built-in skin and shoots its first frame;
// -1 when it does not start at all. The shot's corner goes to *corner.
long long least_limit_of_the_builtin_start(const std::string& run, long* corner) {
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: default\n");
  long long fails = 1LL << 20, starts = 1LL << 32;
  if (play_under_limit(run, starts) != 0) return -1;
  *corner = shot_corner(run);
  while (starts - fails > (64 << 10)) {
    const long long middle = (fails + starts) / 2;
    (play_under_limit(run, middle) == 0 && shot_corner(run) == *corner ? starts : fails) = middle;
  }
  return starts;
}

// A run folder beside a card: the English language and a script that
// shoots the first frame.
void lay_out_run_folder(const std::string& run) {
  make_dir(run + "card");
  make_dir(run + "lng");
  write_file(run + "lng/english.lng", read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng"));
  write_file(run + "shot.txt", "shot out.png\nend\n");
  make_dir(run + "skin");
}

// A 2048x2048 BMP background (12 MiB, as large as a side may be) within the
// room a skin may take: refused by its header, the start shows the built-in
// background. (Read whole into memory and decoded, it once ended the start
// for want of memory.)
TEST(HostileSkin, APictureLargerThanItsRoleNeverEndsTheStart) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  lay_out_run_folder(dir.path);
  long builtin_corner = -1;
  const long long starts = least_limit_of_the_builtin_start(dir.path, &builtin_corner);
  ASSERT_GT(starts, 0);
  make_dir(dir.path + "skin/huge");
  ASSERT_FALSE(plain_picture(false, 2048, 2048, 40, 80, 120, dir.path + "skin/huge/bg.png").empty());
  write_file(dir.path + "vorpex.ini", "path_start: " + dir.path + "card/\nskin: huge\n");
  EXPECT_EQ(play_under_limit(dir.path, starts + SKIN_ROOM), 0);
  EXPECT_EQ(shot_corner(dir.path), builtin_corner);
}

struct LargestSkin : ::testing::TestWithParam<Form> {};

// The least address space in which the program starts with the built-in
// skin is found first; the largest skin of each form then starts and shows
// itself within SKIN_ROOM more. In every limit between the two the start
// goes on, with built-in pictures where the memory fell short: it never
// ends for want of memory.
TEST_P(LargestSkin, StartsWithinTheMemoryASkinMayTake) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  lay_out_run_folder(run);
  write_largest_skin(run + "skin/largest/", GetParam());

  long builtin_corner = -1;
  const long long starts = least_limit_of_the_builtin_start(run, &builtin_corner);
  ASSERT_GT(starts, 0);

  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: largest\n");
  const long skin_corner = GetParam() == Form::jpeg ? in_16_bits(128, 128, 128) : in_16_bits(40, 80, 120);
  EXPECT_EQ(play_under_limit(run, starts + SKIN_ROOM), 0);
  EXPECT_EQ(shot_corner(run), skin_corner);
  long long short_of = 0, needed = SKIN_ROOM;
  while (needed - short_of > (64 << 10)) {
    const long long middle = (short_of + needed) / 2;
    (play_under_limit(run, starts + middle) == 0 && shot_corner(run) == skin_corner ? needed : short_of) = middle;
  }
  printf("the start takes %lld KiB of address space with the built-in skin, %lld KiB more with the largest skin\n",
         starts >> 10, needed >> 10);
  for (long long room = 1 << 20; room < SKIN_ROOM; room += 1 << 20) {
    EXPECT_EQ(play_under_limit(run, starts + room), 0) << "room " << room;
    const long corner = shot_corner(run);
    EXPECT_TRUE(corner == skin_corner || corner == builtin_corner) << "room " << room << ": " << corner;
  }
}

std::string form_name(const ::testing::TestParamInfo<Form>& form) {
  return form.param == Form::png ? "png" : form.param == Form::bmp ? "bmp" : "jpeg";
}

INSTANTIATE_TEST_SUITE_P(Skins, LargestSkin, ::testing::Values(Form::png, Form::bmp, Form::jpeg), form_name);

// ---- the instructions of the first frame with a hostile skin ----

// What callgrind counts of the start of vorpex-replay and of every frame
// it shows until its script ends (one frame): -1 when valgrind cannot run.
double instructions_to_first_frame(const std::string& run) {
  write_file(run + "end.txt", "end\n");
  const std::string out = run + "callgrind.out";
  const std::string command = "cd '" + run +
                              "' && SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no "
                              "--toggle-collect='start_up*' --toggle-collect='show_browser_frame*' "
                              "--callgrind-out-file='" +
                              out + "' '" VORPEX_BINARY_DIR "/src/vorpex-replay' --card '" + run +
                              "card' end.txt >valgrind.txt 2>&1";
  if (system(command.c_str()) != 0) return -1;
  std::ifstream in(out);
  std::string line;
  double total = -1;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0) total = atof(line.c_str() + 7);
  return total;
}

std::string valgrind_unusable() {
#if !defined(__x86_64__) && !defined(__i386__)
  return "valgrind runs the build machine's programs, not the emulated processor's";
#endif
  if (under_emulation()) return "valgrind does not run the emulated processor's programs";
#if defined(__SANITIZE_ADDRESS__)
  return "valgrind does not run a program built with AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return "valgrind does not run a program built with AddressSanitizer";
#endif
#endif
  if (system("valgrind --version >/dev/null 2>&1") != 0) return "valgrind is not installed (scripts/deps installs it)";
  return "";
}

// The console's ARM920T runs about one instruction a cycle at 200 MHz: 200
// million instructions are a second. The start with the built-in skin takes
// some 15 million here (9 million in the benchmark's optimised build); the
// hostile skin below, refused where it would cost and the largest accepted
// pictures decoded, must stay within a second of the console's clock.
const double FIRST_FRAME_INSTRUCTIONS_MAX = 200e6;

TEST(HostileSkin, TheFirstFrameComesWithinASecondOfTheConsolesClock) {
  const std::string unusable = valgrind_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  make_dir(run + "card");
  make_dir(run + "lng");
  write_file(run + "lng/english.lng", read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng"));
  make_dir(run + "skin");
  make_dir(run + "skin/hostile");
  // The background: a JPEG of the most pixels its role takes and as many
  // scans as its file may hold bytes for (12 a scan), each a pass over
  // 4800 blocks; the other roles: the largest picture each form may have
  // there.
  const long bomb_scans = (picture_bytes_max(0) - 1000) / 12;
  const std::string bomb = progressive_jpeg(640, 480, int(bomb_scans));
  ASSERT_LE(long(bomb.size()), picture_bytes_max(0));
  write_file(run + "skin/hostile/bg.png", bomb);
  write_file(run + "skin/hostile/fonte.png", progressive_jpeg(2 * 570, 2 * 36, PICTURE_SCANS_MAX));
  plain_picture(true, 2 * 12, 2 * 320, 1, 2, 3, run + "skin/hostile/icones.png");
  plain_picture(false, 2 * 136, 2 * 32, 1, 2, 3, run + "skin/hostile/outils.png");
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: hostile\nlanguage: english\n");

  const double counted = instructions_to_first_frame(run);
  ASSERT_GT(counted, 0) << read_file(run + "valgrind.txt");
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: default\nlanguage: english\n");
  const double builtin = instructions_to_first_frame(run);
  ASSERT_GT(builtin, 0) << read_file(run + "valgrind.txt");
  printf("first frame: %.1f million instructions with the hostile skin, %.1f million with the built-in one\n",
         counted / 1e6, builtin / 1e6);
  EXPECT_LE(counted, FIRST_FRAME_INSTRUCTIONS_MAX);
}

} // namespace
