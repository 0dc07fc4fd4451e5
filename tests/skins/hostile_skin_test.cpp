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
#include "shared/screen.h"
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
#include <zlib.h>

#include <fstream>
#include <ostream>
#include <random>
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

// What a drawing program writes beside the pixels of a PNG: a colour
// profile, its gamma, text.
std::string editor_chunks() {
  return png_chunk("gAMA", std::string("\0\0\xB1\x8F", 4)) +
         png_chunk("iCCP", std::string("sRGB\0\0", 6) + std::string("\x78\x9C\x03\0\0\0\0\x01", 8)) +
         png_chunk("tEXt", std::string("Software\0paint", 14));
}

// A 1x1 PNG whose ten zTXt chunks of 7.8 KB each inflate to 8 MB: a
// decoder that reads them inflates 80 MB.
const std::string& text_bomb_png() {
  static const std::string bomb = [] {
    std::string chunks;
    const std::string one = text_bomb_chunk(8u << 20);
    for (int k = 0; k < 10; k++) chunks += one;
    return plain_png(1, 1, 1, 2, 3, chunks);
  }();
  return bomb;
}

// A progressive JPEG of 20000 scans, nearly all hidden behind false
// markers in its restart-coded data.
const std::string& hidden_scans() {
  static const std::string jpeg = hidden_scans_jpeg(640, 480, 20000);
  return jpeg;
}

JpegRecipe arithmetic_noise(int w, int h, int chroma_sampling) {
  JpegRecipe recipe = {w, h};
  recipe.chroma_sampling = chroma_sampling;
  recipe.progressive = true;
  recipe.arithmetic = true;
  recipe.quality = 100;
  return recipe;
}

// The 640x480 progressive arithmetic-coded JPEG of noise at full colour
// resolution and the highest quality: 10 scans, several times the work of
// Huffman coding's a block.
const std::string& arithmetic_jpeg() {
  static const std::string jpeg = encoded_jpeg(arithmetic_noise(640, 480, 1));
  return jpeg;
}

// A JPEG whose EXIF segment holds a thumbnail with markers of its own, a
// frame and 40 scans among them, before the picture's frame header.
std::string jpeg_with_thumbnail() {
  const std::string thumbnail = progressive_jpeg(16, 16, 40);
  const std::string exif = "Exif" + std::string(2, '\0') + thumbnail;
  const std::string picture = progressive_jpeg(48, 32, 10);
  return picture.substr(0, 2) + "\xFF\xE1" + char((exif.size() + 2) >> 8) + char((exif.size() + 2) & 0xFF) + exif +
         picture.substr(2);
}

std::string with_byte_changed(std::string bytes, size_t at) {
  bytes[at] = char(bytes[at] ^ 0x40);
  return bytes;
}

const Hostile hostile[] = {
    // A few kilobytes of scans that each go over every pixel again.
    {"a JPEG of 5000 scans", [](int, const std::string&) { return progressive_jpeg(48, 32, 5000); },
     PICTURE_TOO_MANY_SCANS},
    {"a JPEG of one scan too many",
     [](int, const std::string&) { return progressive_jpeg(48, 32, PICTURE_SCANS_MAX + 1); }, PICTURE_TOO_MANY_SCANS},
    {"a JPEG of as many scans as a picture may have",
     [](int, const std::string&) { return progressive_jpeg(48, 32, PICTURE_SCANS_MAX); }, PICTURE_READ},
    {"a JPEG whose scans hide behind false markers", [](int, const std::string&) { return hidden_scans(); },
     PICTURE_TOO_MANY_SCANS},
    // Scans that code every coefficient of every block in two bits.
    {"a JPEG of 800x600 and 26 dense scans", [](int, const std::string&) { return dense_jpeg(800, 600, 26); },
     PICTURE_TOO_COSTLY},
    {"a progressive arithmetic-coded JPEG of 640x480", [](int, const std::string&) { return arithmetic_jpeg(); },
     PICTURE_TOO_COSTLY},
    {"a progressive arithmetic-coded JPEG of 320x240",
     [](int, const std::string&) { return encoded_jpeg(arithmetic_noise(320, 240, 2)); }, PICTURE_READ},
    {"a JPEG with a thumbnail of 40 scans", [](int, const std::string&) { return jpeg_with_thumbnail(); },
     PICTURE_READ},
    // SDL_image would show its first half and grey below.
    {"a JPEG cut in half",
     [](int, const std::string&) {
       const std::string whole = progressive_jpeg(48, 32, 30);
       return whole.substr(0, whole.size() / 2);
     },
     PICTURE_CUT_SHORT},
    {"a PNG of text chunks inflating to 80 MB", [](int, const std::string&) { return text_bomb_png(); }, PICTURE_READ},
    {"a PNG with a colour profile, its gamma and text",
     [](int, const std::string&) { return plain_png(30, 20, 1, 2, 3, editor_chunks()); }, PICTURE_READ},
    {"a PNG whose header chunk has a wrong CRC",
     [](int, const std::string&) { return with_byte_changed(plain_png(30, 20, 1, 2, 3), 29); }, PICTURE_DAMAGED_CHUNK},
    {"a PNG whose text chunk has a wrong CRC",
     [](int, const std::string&) { return with_byte_changed(plain_png(30, 20, 1, 2, 3, editor_chunks()), 40); },
     PICTURE_DAMAGED_CHUNK},
    {"a PNG with a chunk a decoder must know and none does",
     [](int, const std::string&) { return plain_png(30, 20, 1, 2, 3, png_chunk("QUIT", "now")); },
     PICTURE_DAMAGED_CHUNK},
    {"a PNG whose pixel data inflates on past its rows",
     [](int, const std::string&) {
       std::string raw = std::string("\0\1\2\3", 4) + std::string(1 << 20, '\0');
       uLongf size = compressBound(uLong(raw.size()));
       std::string deflated(size, '\0');
       compress2(reinterpret_cast<Bytef*>(&deflated[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size()), 9);
       deflated.resize(size);
       return std::string("\x89PNG\r\n\x1a\n", 8) +
              png_chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13)) + png_chunk("IDAT", deflated) +
              png_chunk("IEND", "");
     },
     PICTURE_EXTRA_DATA},
    {"a PNG cut before its end chunk",
     [](int, const std::string&) {
       const std::string whole = plain_png(30, 20, 1, 2, 3);
       return whole.substr(0, whole.size() - 12);
     },
     PICTURE_CUT_SHORT},
    {"a BMP of one byte more than a picture may have",
     [](int, const std::string& path) {
       const std::string small = plain_picture(false, 4, 4, 1, 2, 3, path);
       return small + std::string(size_t(PICTURE_MEMORY_MAX) + 1 - small.size(), '\0');
     },
     PICTURE_FILE_TOO_LARGE},
    {"a PNG whose pixels with its file take more than a picture may",
     [](int, const std::string&) { return plain_png(1024, 1536, 9, 9, 9); }, PICTURE_TOO_LARGE},
    {"a BMP of 1024x768", [](int, const std::string& path) { return plain_picture(false, 1024, 768, 9, 9, 9, path); },
     PICTURE_READ},
};

struct HostilePictures : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    ASSERT_TRUE(open_screen());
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
      SDL_Surface* decoded = decode_skin_picture(path.c_str(), &fate);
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

// The hostile JPEGs are what they say to libjpeg itself: it reads every
// hidden scan, and the arithmetic-coded and dense ones whole; the judge
// counts every scan it reads.
TEST(HostileJpegs, TheirScansAreOnesTheDecoderReads) {
  const struct {
    const char* name;
    std::string bytes;
    long scans;
  } jpegs[] = {{"hidden scans", hidden_scans(), 20000},
               {"arithmetic-coded", arithmetic_jpeg(), 10},
               {"dense scans", dense_jpeg(160, 120, 32), 32},
               {"thumbnail of 40 scans", jpeg_with_thumbnail(), 10}};
  for (const auto& c : jpegs) {
    SCOPED_TRACE(c.name);
    const JpegDecoding decoding = decode_with_libjpeg(c.bytes);
    EXPECT_TRUE(decoding.whole);
    EXPECT_EQ(decoding.scans, c.scans);
    std::string bytes = c.bytes;
    size_t size = bytes.size();
    PictureCost cost;
    judge_picture_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), &size, PICTURE_JPEG, &cost);
    EXPECT_EQ(cost.scans, c.scans);
  }
}

// ---- the start with the largest pictures the roles take ----

// The largest skin of each form: every picture of the most pixels a
// picture may have in that form, one colour (PNG 1024x1024, 4 MiB
// decoded; BMP 1024x768, its 2.3 MiB file beside its 3 MiB decoded), the
// JPEG ones grey, of 1024x768 and as many scans as its blocks allow.
enum class Form {
  png,
  bmp,
  jpeg
};

void write_largest_skin(const std::string& folder, Form form) {
  make_dir(folder);
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++) {
    const std::string path = folder + skin_pictures[k].file;
    if (form == Form::jpeg) write_file(path, progressive_jpeg(1024, 768, int(PICTURE_SCANS_MAX)));
    else if (form == Form::png) write_file(path, plain_png(1024, 1024, 40, 80, 120));
    else plain_picture(false, 1024, 768, 40, 80, 120, path);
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

// Backgrounds of 2048x2048, as large as a side may be: refused by their
// header (the BMP, of 12 MiB, by its file's size), within the room a skin
// may take, the start shows the built-in background. (Read whole into
// memory and decoded, the BMP once ended the start for want of memory.)
struct TooLarge {
  const char* name;
  std::string (*make)(const std::string& path);
};

const TooLarge too_large[] = {
    {"bmp", [](const std::string& path) { return plain_picture(false, 2048, 2048, 40, 80, 120, path); }},
    {"png", [](const std::string&) { return plain_png(2048, 2048, 40, 80, 120); }},
    {"jpeg",
     [](const std::string&) {
       JpegRecipe recipe = {2048, 2048};
       recipe.noise = false;
       return encoded_jpeg(recipe);
     }},
};

TEST(HostileSkin, APictureLargerThanItsRoleNeverEndsTheStart) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  lay_out_run_folder(dir.path);
  long builtin_corner = -1;
  const long long starts = least_limit_of_the_builtin_start(dir.path, &builtin_corner);
  ASSERT_GT(starts, 0);
  make_dir(dir.path + "skin/huge");
  write_file(dir.path + "vorpex.ini", "path_start: " + dir.path + "card/\nskin: huge\n");
  for (const TooLarge& c : too_large) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path + "skin/huge/bg.png";
    const std::string bytes = c.make(path);
    ASSERT_FALSE(bytes.empty());
    write_file(path, bytes);
    EXPECT_EQ(play_under_limit(dir.path, starts + SKIN_ROOM), 0);
    EXPECT_EQ(shot_corner(dir.path), builtin_corner);
  }
}

// A background larger than the screen is shown as it is, cut to the
// screen, within the room a skin may take: a 1024x768 PNG or JPEG, one
// colour, shows that colour in the first frame's corner. The least room
// each takes is printed.
struct LargeBackground : ::testing::TestWithParam<TooLarge> {};
void PrintTo(const TooLarge& c, std::ostream* out) { *out << c.name; }

TEST_P(LargeBackground, IsShownCutWithinTheMemoryASkinMayTake) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  lay_out_run_folder(run);
  long builtin_corner = -1;
  const long long starts = least_limit_of_the_builtin_start(run, &builtin_corner);
  ASSERT_GT(starts, 0);
  make_dir(run + "skin/large");
  const std::string path = run + "skin/large/bg.png";
  write_file(path, GetParam().make(path));
  SDL_Surface* picture = IMG_Load(path.c_str());
  ASSERT_NE(picture, nullptr);
  Uint8 r, g, b;
  Uint32 value = 0;
  memcpy(&value, picture->pixels, picture->format->BytesPerPixel);
  SDL_GetRGB(value, picture->format, &r, &g, &b);
  SDL_FreeSurface(picture);
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: large\n");
  EXPECT_EQ(play_under_limit(run, starts + SKIN_ROOM), 0);
  EXPECT_EQ(shot_corner(run), in_16_bits(r, g, b));
  long long short_of = 0, needed = SKIN_ROOM;
  while (needed - short_of > (64 << 10)) {
    const long long middle = (short_of + needed) / 2;
    (play_under_limit(run, starts + middle) == 0 && shot_corner(run) == in_16_bits(r, g, b) ? needed : short_of) =
        middle;
  }
  printf("a 1024x768 %s background takes %lld KiB of address space more than the built-in one\n", GetParam().name,
         needed >> 10);
}

const TooLarge large_backgrounds[] = {
    {"png", [](const std::string&) { return plain_png(1024, 768, 40, 80, 120); }},
    {"jpeg",
     [](const std::string&) {
       JpegRecipe recipe = {1024, 768};
       recipe.noise = false;
       return encoded_jpeg(recipe);
     }},
    {"progressive_jpeg",
     [](const std::string&) {
       JpegRecipe recipe = {1024, 768};
       recipe.noise = false;
       recipe.progressive = true;
       return encoded_jpeg(recipe);
     }},
};

INSTANTIATE_TEST_SUITE_P(Skins, LargeBackground, ::testing::ValuesIn(large_backgrounds),
                         [](const ::testing::TestParamInfo<TooLarge>& c) { return std::string(c.param.name); });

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

// A run folder for the first frame's count: the English language, the
// skin folder and the card.
void lay_out_counted_run(const std::string& run) {
  make_dir(run + "card");
  make_dir(run + "lng");
  write_file(run + "lng/english.lng", read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng"));
  make_dir(run + "skin");
  make_dir(run + "skin/hostile");
}

TEST(HostileSkin, TheFirstFrameComesWithinASecondOfTheConsolesClock) {
  const std::string unusable = valgrind_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  lay_out_counted_run(run);
  // The background: a JPEG of 640x480 and as many scans as its file may
  // hold bytes for (12 a scan), each a pass over 4800 blocks; the other
  // roles: pictures as large as each form may have there.
  const long bomb_scans = (PICTURE_MEMORY_MAX - 1000) / 12;
  const std::string bomb = progressive_jpeg(640, 480, int(bomb_scans));
  ASSERT_LE(long(bomb.size()), PICTURE_MEMORY_MAX);
  write_file(run + "skin/hostile/bg.png", bomb);
  write_file(run + "skin/hostile/fonte.png", progressive_jpeg(1024, 768, int(PICTURE_SCANS_MAX)));
  write_file(run + "skin/hostile/icones.png", plain_png(1024, 1024, 1, 2, 3));
  plain_picture(false, 1024, 768, 1, 2, 3, run + "skin/hostile/outils.png");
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

// ---- one costly background at a time ----

// A background made to cost, or as large as a legal one may be, and
// whether the start shows it (else the built-in one).
struct Costly {
  const char* name;
  std::string (*make)();
  bool shown;
};

// Noise in 8-bit red, green and blue, or in 16-bit red, green, blue and
// alpha (the most bytes a pixel), every row filtered by the costliest
// filter to undo.
std::string noise_png(int w, int h, bool wide) {
  std::mt19937 random(11);
  const int pixel_bytes = wide ? 8 : 3;
  std::string raw;
  raw.reserve(size_t(h) * (1 + size_t(pixel_bytes) * size_t(w)));
  for (int y = 0; y < h; y++) {
    raw += '\4';
    for (int x = 0; x < pixel_bytes * w; x++) raw += char(random() & 0xFF);
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string deflated(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&deflated[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), 1);
  deflated.resize(size);
  const std::string header = std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w),
                                         char(h >> 24), char(h >> 16), char(h >> 8), char(h)} +
                             std::string(wide ? "\x10\x06\0\0\0" : "\x08\x02\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", deflated) +
         png_chunk("IEND", "");
}

// A 1x1 PNG whose pixel data, after its one row, goes on with empty
// stored blocks (5 bytes each, no output) as far as a picture's file may,
// or with 64 MB of zeros deflated into 62 KB.
std::string padded_png(bool zeros) {
  const std::string row("\0\1\2\3", 4);
  std::string stream("\x78\x01", 2);
  stream += std::string("\0\4\0\xFB\xFF", 5) + row;
  if (zeros) {
    const std::string zero(64u << 20, '\0');
    const std::string deflated = [&] {
      uLongf size = compressBound(uLong(zero.size()));
      std::string out(size, '\0');
      compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(zero.data()),
                uLong(zero.size()), 9);
      out.resize(size);
      return out;
    }();
    // The raw blocks of a zlib stream of its own: without its two-byte
    // header and four-byte sum.
    stream += deflated.substr(2, deflated.size() - 6);
    uLong sum = adler32(1, reinterpret_cast<const Bytef*>(row.data()), uInt(row.size()));
    sum = adler32_combine(sum, adler32(1, reinterpret_cast<const Bytef*>(zero.data()), uInt(zero.size())),
                          z_off_t(zero.size()));
    stream += std::string{char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum)};
  } else {
    while (stream.size() < size_t(PICTURE_MEMORY_MAX) - (1 << 20)) stream += std::string("\0\0\0\xFF\xFF", 5);
    stream += std::string("\1\0\0\xFF\xFF", 5);
    const uLong sum = adler32(1, reinterpret_cast<const Bytef*>(row.data()), uInt(row.size()));
    stream += std::string{char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum)};
  }
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13)) +
         png_chunk("IDAT", stream) + png_chunk("IEND", "");
}

JpegRecipe noise_jpeg(int w, int h, bool progressive) {
  JpegRecipe recipe = {w, h};
  recipe.progressive = progressive;
  recipe.quality = 100;
  return recipe;
}

JpegRecipe smooth_jpeg(int w, int h, bool progressive) {
  JpegRecipe recipe = {w, h};
  recipe.progressive = progressive;
  recipe.noise = false;
  return recipe;
}

const Costly costly[] = {
    {"text_bomb_png", [] { return text_bomb_png(); }, true},
    {"empty_blocks_png", [] { return padded_png(false); }, true},
    {"zeros_after_the_rows_png", [] { return padded_png(true); }, false},
    {"hidden_scans_jpeg", [] { return hidden_scans(); }, false},
    {"arithmetic_jpeg", [] { return arithmetic_jpeg(); }, false},
    {"most_scans_jpeg", [] { return progressive_jpeg(640, 480, int(PICTURE_SCANS_MAX)); }, true},
    {"most_block_passes_jpeg", [] { return progressive_jpeg(1024, 768, int(PICTURE_SCANS_MAX)); }, true},
    {"dense_jpeg", [] { return dense_jpeg(800, 600, 26); }, false},
    {"dense_jpeg_at_the_bound", [] { return dense_jpeg(160, 120, 32); }, true},
    {"wide_noise_png", [] { return noise_png(1024, 500, true); }, false},
    {"wide_noise_png_at_the_bound", [] { return noise_png(512, 488, true); }, true},
    {"noise_png_1024x768", [] { return noise_png(1024, 768, false); }, false},
    {"noise_png_800x600", [] { return noise_png(800, 600, false); }, true},
    {"noise_jpeg_1024x768", [] { return encoded_jpeg(noise_jpeg(1024, 768, false)); }, false},
    {"noise_progressive_jpeg_1024x768", [] { return encoded_jpeg(noise_jpeg(1024, 768, true)); }, false},
    {"jpeg_1024x768", [] { return encoded_jpeg(smooth_jpeg(1024, 768, false)); }, true},
    {"progressive_jpeg_1024x768", [] { return encoded_jpeg(smooth_jpeg(1024, 768, true)); }, true},
    {"noise_arithmetic_jpeg_320x240", [] { return encoded_jpeg(arithmetic_noise(320, 240, 2)); }, true},
};

struct CostlyBackground : ::testing::TestWithParam<Costly> {};
void PrintTo(const Costly& c, std::ostream* out) { *out << c.name; }

// From the start to the first frame, each within the second of the
// console's clock more than the built-in skin takes; and shown when it
// may be.
TEST_P(CostlyBackground, TheFirstFrameComesWithinASecondMoreThanWithTheBuiltinSkin) {
  const std::string unusable = valgrind_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  lay_out_counted_run(run);
  const std::string bytes = GetParam().make();
  ASSERT_FALSE(bytes.empty());
  write_file(run + "skin/hostile/bg.png", bytes);
  PictureFate fate = PICTURE_MISSING;
  SDL_FreeSurface(decode_skin_picture((run + "skin/hostile/bg.png").c_str(), &fate));
  EXPECT_EQ(fate == PICTURE_READ, GetParam().shown) << fate;
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: hostile\nlanguage: english\n");
  const double counted = instructions_to_first_frame(run);
  ASSERT_GT(counted, 0) << read_file(run + "valgrind.txt");
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: default\nlanguage: english\n");
  const double builtin = instructions_to_first_frame(run);
  ASSERT_GT(builtin, 0) << read_file(run + "valgrind.txt");
  printf("%s (%zu bytes): %.1f million instructions more than the built-in skin's %.1f million\n", GetParam().name,
         bytes.size(), (counted - builtin) / 1e6, builtin / 1e6);
  EXPECT_LE(counted - builtin, FIRST_FRAME_INSTRUCTIONS_MAX);
}

INSTANTIATE_TEST_SUITE_P(Skins, CostlyBackground, ::testing::ValuesIn(costly),
                         [](const ::testing::TestParamInfo<Costly>& c) { return std::string(c.param.name); });

} // namespace
