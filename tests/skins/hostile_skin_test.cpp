// Skins made to hurt the start: pictures whose decoding would take minutes
// or more memory than the console has. Each is refused for its header, or
// stopped by the skin's budget of the console's cycles as it decodes, and
// the start goes on with the built-in picture of its role; ordinary
// pictures beside them are shown; the largest pictures the roles take
// start within a bounded memory and a bounded count of cycles.
#include "skins/skin.h"

#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "platform/platform.h"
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

// The most scans an encoder writes (libjpeg's simple progression writes
// ten).
const int ENCODER_SCANS = 32;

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
    {"a JPEG of 33 scans", [](int, const std::string&) { return progressive_jpeg(48, 32, 33); }, PICTURE_READ},
    {"a JPEG whose scans hide behind false markers", [](int, const std::string&) { return hidden_scans(); },
     PICTURE_OUT_OF_TIME},
    // Scans that code every coefficient of every block in two bits.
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
    // libpng drops an ancillary chunk of a wrong CRC, as the loader does.
    {"a PNG whose text chunk has a wrong CRC",
     [](int, const std::string&) { return with_byte_changed(plain_png(30, 20, 1, 2, 3, editor_chunks()), 40); },
     PICTURE_READ},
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
     PICTURE_READ},
    // Its pixel data is whole: the decoder is given an end chunk.
    {"a PNG without its end chunk",
     [](int, const std::string&) {
       const std::string whole = plain_png(30, 20, 1, 2, 3);
       return whole.substr(0, whole.size() - 12);
     },
     PICTURE_READ},
    {"a PNG cut in its pixel chunk",
     [](int, const std::string&) {
       const std::string whole = plain_png(30, 20, 1, 2, 3);
       return whole.substr(0, whole.size() - 20);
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
    // SDL's reader would make a surface of 32 bytes a pixel before it
    // refuses the bit count: 9.4 MB for these 540x540 pixels.
    {"a BMP of 255 bits a pixel",
     [](int, const std::string& path) {
       std::string bmp = plain_picture(false, 540, 540, 9, 9, 9, path);
       bmp[28] = '\xFF';
       return bmp;
     },
     PICTURE_UNDECODABLE},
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
TEST_F(HostilePictures, EachIsRefusedOrTakenAsItsBytesAndItsDecodingGive) {
  ASSERT_EQ(skin_list[1], "hostile");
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
      SDL_RWops* source =
          SDL_RWFromConstMem(skin_pictures[k].builtin->data, static_cast<int>(skin_pictures[k].builtin->size));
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
    if (form == Form::jpeg) write_file(path, progressive_jpeg(1024, 768, int(ENCODER_SCANS)));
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

// ---- the pictures against the budget ----

// What a picture is to the budget: at least ten times all of it (it runs
// out, whatever the machine's speed or the build), at most a tenth of it
// (it is shown), or between, where either may happen.
enum class Weight {
  heavy,
  light,
  between
};

struct Weighed {
  const char* name;
  std::string (*make)();
  Weight weight;
  // An arithmetic-coded JPEG: when its input stops, libjpeg decodes the
  // rest of its scan from zeros, as costly as from its data.
  bool decoded_on_after_its_input = false;
};

// A PNG with ImageMagick's chunks whose text chunk's CRC is wrong: libpng
// drops such a chunk, and so does the loader.
std::string damaged_text_png() {
  std::string bytes = plain_png(320, 240, 30, 60, 90, imagemagick_chunks(false));
  const size_t text = bytes.find("tEXt");
  bytes[text + 6] = char(bytes[text + 6] ^ 0x20);
  return bytes;
}

// A PNG whose pixel data is whole but whose end chunk is missing.
std::string endless_png() {
  const std::string whole = plain_png(320, 240, 30, 60, 90, imagemagick_chunks(false));
  return whole.substr(0, whole.size() - 12);
}

JpegRecipe photo(int w, int h) {
  JpegRecipe recipe = {w, h};
  recipe.noise = false;
  return recipe;
}

// The pictures against the budget. Every PNG case carries the chunks
// ImageMagick writes before its pixels; the files are at most 5 MiB, so
// that each takes the 6 MiB a picture may take with its file only by its
// decoding. Heavy: the hostile ones. Light: ordinary pictures. Between:
// hostile ones of the past that the decoders now take in less than ten
// budgets (the estimates those came through are gone), and the heaviest
// pictures an encoder writes.
const Weighed weighed[] = {
    // SDL_image's RLE8 reader lets a run go past the end of its row.
    {"rle8_runs_bmp", [] { return rle8_runs_bmp(size_t(5) << 20); }, Weight::heavy},
    {"empty_blocks_png", [] { return empty_blocks_png(size_t(5) << 20); }, Weight::heavy},
    {"refinement_jpeg", [] { return refinement_jpeg(1024, 1024, 2000); }, Weight::heavy},
    {"hidden_scans_jpeg", [] { return hidden_scans(); }, Weight::heavy},
    // libjpeg walks fill bytes quickly; SDL_image's test of the form, no
    // longer called, did not.
    {"filled_jpeg", [] { return filled_jpeg(size_t(5) << 20); }, Weight::between},
    {"extreme_arithmetic_jpeg", [] { return extreme_arithmetic_jpeg(1400, 1400); }, Weight::between, true},
    {"empty_chunks_png", [] { return empty_chunks_png(size_t(5) << 20); }, Weight::between},
    {"dense_jpeg", [] { return dense_jpeg(800, 600, 26); }, Weight::between},
    {"arithmetic_noise_jpeg", [] { return arithmetic_jpeg(); }, Weight::between, true},
    {"jpeg_of_5000_scans", [] { return progressive_jpeg(48, 32, 5000); }, Weight::between},
    {"palette_png", [] { return palette_png(320, 240); }, Weight::light},
    {"palette_png_640x480", [] { return palette_png(640, 480); }, Weight::light},
    {"grey_png", [] { return grey_png(320, 240); }, Weight::light},
    {"bmp8", [] { return bmp8_picture(320, 240); }, Weight::light},
    {"damaged_text_png", [] { return damaged_text_png(); }, Weight::light},
    {"endless_png", [] { return endless_png(); }, Weight::light},
    {"text_bomb_png", [] { return text_bomb_png(); }, Weight::light},
    {"photo_jpeg", [] { return encoded_jpeg(photo(320, 240)); }, Weight::light},
    {"arithmetic_photo_jpeg",
     [] {
       JpegRecipe recipe = photo(320, 240);
       recipe.arithmetic = true;
       return encoded_jpeg(recipe);
     },
     Weight::light},
    {"progressive_photo_jpeg_1024x768",
     [] {
       JpegRecipe recipe = photo(1024, 768);
       recipe.progressive = true;
       return encoded_jpeg(recipe);
     },
     Weight::between},
};

// ---- the console cycles of the first frame with a hostile skin ----

// The console cycles that vorpex-replay takes here from its start to its
// exit after the first frame, as the program itself counts them: its
// processor time, from the wait for it, at the console cycles a second of
// this machine stands for (platform_console_hz, measured by the program
// too); -1 when it does not run to its end.
double cycles_to_first_frame(const std::string& run) {
  write_file(run + "end.txt", "end\n");
  const std::string command = "cd '" + run + "' && SDL_VIDEODRIVER=dummy exec " +
                              program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") + " --card '" + run +
                              "card' end.txt >/dev/null 2>&1";
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The wait gives the processor time of the shell and of the program
  // (and of an emulator it runs under), which it waited for.
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return seconds * double(platform_console_hz());
}

// The least of seven starts: the start of a process here (its libraries,
// SDL) varies by some tens of millions of cycles from one to the next, and
// under the sanitizers by a hundred million; other work only adds to it.
double least_cycles_to_first_frame(const std::string& run) {
  double least = -1;
  for (int k = 0; k < 7; k++) {
    const double cycles = cycles_to_first_frame(run);
    if (cycles < 0) return -1;
    if (least < 0 || cycles < least) least = cycles;
  }
  return least;
}

// The skin's pictures may take a second of the console at 200 MHz, and
// half as much again for what a decoder does with the bytes of its last
// read (128 bytes of a JPEG may hold nine scans, each a pass over every
// block of 1024x1024) and after its input stops.
const double FIRST_FRAME_CYCLES_MAX = double(SKIN_PICTURE_CYCLES) * 3 / 2;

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
  write_file(run + "skin/hostile/fonte.png", progressive_jpeg(1024, 768, int(ENCODER_SCANS)));
  write_file(run + "skin/hostile/icones.png", plain_png(1024, 1024, 1, 2, 3));
  plain_picture(false, 1024, 768, 1, 2, 3, run + "skin/hostile/outils.png");
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: hostile\nlanguage: english\n");

  const double counted = least_cycles_to_first_frame(run);
  ASSERT_GT(counted, 0);
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: default\nlanguage: english\n");
  const double builtin = least_cycles_to_first_frame(run);
  ASSERT_GT(builtin, 0);
  printf("first frame: %.1f million console cycles with the hostile skin, %.1f million with the built-in one\n",
         counted / 1e6, builtin / 1e6);
  EXPECT_LE(counted - builtin, FIRST_FRAME_CYCLES_MAX);
}

// ---- one costly background at a time ----

struct CostlyBackground : ::testing::TestWithParam<Weighed> {};
void PrintTo(const Weighed& c, std::ostream* out) { *out << c.name; }

// From the start to the first frame, each within the skin's second of the
// console's clock more than the built-in skin takes (but an arithmetic-
// coded JPEG, which libjpeg decodes on from zeros after its input stops);
// a heavy one is not shown, a light one is.
TEST_P(CostlyBackground, TheFirstFrameComesWithinASecondMoreThanWithTheBuiltinSkin) {
  TempDir dir;
  const std::string run = dir.path;
  lay_out_counted_run(run);
  const std::string bytes = GetParam().make();
  ASSERT_FALSE(bytes.empty());
  write_file(run + "skin/hostile/bg.png", bytes);
  PictureFate fate = PICTURE_MISSING;
  SDL_FreeSurface(decode_skin_picture((run + "skin/hostile/bg.png").c_str(), &fate));
  if (GetParam().weight != Weight::between) {
    EXPECT_EQ(fate == PICTURE_READ, GetParam().weight == Weight::light) << fate;
  }
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: hostile\nlanguage: english\n");
  const double counted = least_cycles_to_first_frame(run);
  ASSERT_GT(counted, 0);
  write_file(run + "vorpex.ini", "path_start: " + run + "card/\nskin: default\nlanguage: english\n");
  const double builtin = least_cycles_to_first_frame(run);
  ASSERT_GT(builtin, 0);
  printf("%s (%zu bytes): %.1f million console cycles more than the built-in skin's %.1f million\n", GetParam().name,
         bytes.size(), (counted - builtin) / 1e6, builtin / 1e6);
  if (!GetParam().decoded_on_after_its_input) {
    EXPECT_LE(counted - builtin, FIRST_FRAME_CYCLES_MAX);
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, CostlyBackground, ::testing::ValuesIn(weighed),
                         [](const ::testing::TestParamInfo<Weighed>& c) { return std::string(c.param.name); });

} // namespace

namespace {

// The console cycles a picture's decoding takes, decoded with a budget of
// `times` skin budgets; -1 when it runs out of them.
long long cycles_of(const std::string& bytes, double times, PictureFate* fate) {
  const std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/weighed.png";
  write_file(path, bytes);
  PictureBudget budget;
  start_picture_budget(&budget);
  budget.cycles_left = static_cast<long long>(SKIN_PICTURE_CYCLES * times);
  begin_picture(&budget);
  SDL_Surface* decoded = decode_skin_picture(path.c_str(), fate, &budget);
  const bool within = end_picture(&budget);
  SDL_FreeSurface(decoded);
  unlink(path.c_str());
  return within && *fate != PICTURE_OUT_OF_TIME ? budget.cycles : -1;
}

// Each heavy picture runs out of ten budgets, each light one is decoded
// within a tenth of one; what each took (within 30 budgets) is printed.
TEST(PictureBudget, HeavyPicturesRunOutOfTenBudgetsLightOnesTakeATenth) {
  for (const Weighed& c : weighed) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.make();
    ASSERT_FALSE(bytes.empty());
    ASSERT_LE(bytes.size(), size_t(PICTURE_MEMORY_MAX));
    PictureFate fate = PICTURE_MISSING;
    if (c.weight == Weight::heavy) {
      EXPECT_EQ(cycles_of(bytes, 10, &fate), -1);
      EXPECT_EQ(fate, PICTURE_OUT_OF_TIME);
    } else if (c.weight == Weight::light) {
      EXPECT_GE(cycles_of(bytes, 0.1, &fate), 0);
      EXPECT_EQ(fate, PICTURE_READ);
    } else {
      const long long cycles = cycles_of(bytes, 1, &fate);
      EXPECT_TRUE((fate == PICTURE_READ && cycles >= 0) || (fate == PICTURE_OUT_OF_TIME && cycles == -1)) << fate;
    }
    const long long most = cycles_of(bytes, 30, &fate);
    printf("%s (%zu bytes): %s\n", c.name, bytes.size(),
           most < 0 ? "more than 6000 million cycles" : (std::to_string(most / 1000000) + " million cycles").c_str());
  }
}

// The surface of role k that load_skin made, against the picture as its
// own role shows it.
bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h || a->pitch != b->pitch) return false;
  return memcmp(a->pixels, b->pixels, size_t(a->pitch) * size_t(a->h)) == 0;
}

SDL_Surface* Skin::*const role_surfaces[SKIN_PICTURE_COUNT] = {&Skin::backdrop, &Skin::font, &Skin::icons,
                                                               &Skin::tools};

// What role k shows of a picture file alone: its own picture, cut and
// converted, else the built-in one.
SDL_Surface* expected_surface(const std::string& path, int k, bool own) {
  SDL_Surface* decoded = nullptr;
  if (own) {
    PictureBudget budget;
    start_picture_budget(&budget);
    budget.cycles_left = 100 * SKIN_PICTURE_CYCLES;
    begin_picture(&budget);
    PictureFate fate;
    decoded = decode_skin_picture(path.c_str(), &fate, &budget);
  } else {
    SDL_RWops* source =
        SDL_RWFromConstMem(skin_pictures[k].builtin->data, static_cast<int>(skin_pictures[k].builtin->size));
    decoded = IMG_LoadPNG_RW(source);
    SDL_RWclose(source);
  }
  SDL_Surface* converted = decoded ? convert_skin_picture(decoded, k) : nullptr;
  SDL_FreeSurface(decoded);
  return converted;
}

// The console cycles load_skin takes.
long long cycles_of_loading() {
  (void)platform_console_hz();
  const long long began = platform_cpu_time();
  load_skin();
  return console_cycles(platform_cpu_time() - began);
}

// The start with each picture as the background, and each heavy one in
// every role: within FIRST_FRAME_CYCLES_MAX, the built-in picture
// where a heavy one was, the light ones shown. An arithmetic-coded JPEG is
// the exception: libjpeg decodes the rest of its scan from zeros once its
// input stops, which only its sides bound (see docs/reliability.md).
TEST_F(HostilePictures, TheStartWithEachStaysWithinTheBudget) {
  ASSERT_EQ(skin_list[1], "hostile");
  settings.skin = 0;
  const long long builtin = cycles_of_loading();
  settings.skin = 1;
  for (const Weighed& c : weighed) {
    const std::string bytes = c.make();
    for (int k = 0; k < (c.weight == Weight::heavy ? SKIN_PICTURE_COUNT : 1); k++) {
      SCOPED_TRACE(std::string(c.name) + " as " + skin_pictures[k].file);
      const std::string path = dir.path + "skin/hostile/" + skin_pictures[k].file;
      write_file(path, bytes);
      const long long cycles = cycles_of_loading();
      if (!c.decoded_on_after_its_input) {
        EXPECT_LE(double(cycles - builtin), FIRST_FRAME_CYCLES_MAX);
      }
      printf("%s as %s: %lld million cycles more than the built-in skin's %lld million\n", c.name,
             skin_pictures[k].file, (cycles - builtin) / 1000000, builtin / 1000000);
      if (c.weight != Weight::between) {
        SDL_Surface* expected = expected_surface(path, k, c.weight == Weight::light);
        EXPECT_TRUE(same_pixels(skin.*role_surfaces[k], expected));
        SDL_FreeSurface(expected);
      }
      unlink(path.c_str());
    }
  }
}

// Once the skin's budget is spent, the pictures after the one that spent
// it are the built-in ones too, in the order background, font, icons,
// tools.
TEST_F(HostilePictures, OnceTheBudgetIsSpentThePicturesAfterLoseToo) {
  const std::string folder = dir.path + "skin/hostile/";
  const std::string light = palette_png(12, 36);
  const struct {
    const char* name;
    int heavy;                      // the role of the heavy picture, the others light (-1: every one heavy)
    bool shown[SKIN_PICTURE_COUNT]; // whether each role shows the skin's picture
  } cases[] = {
      {"four heavy pictures", -1, {false, false, false, false}},
      {"a heavy background", 0, {false, false, false, false}},
      {"heavy icons", 2, {true, true, false, false}},
      {"a heavy tool strip", 3, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k < SKIN_PICTURE_COUNT; k++)
      write_file(folder + skin_pictures[k].file, k == c.heavy || c.heavy < 0 ? hidden_scans() : light);
    const long long cycles = cycles_of_loading();
    EXPECT_LE(double(cycles), FIRST_FRAME_CYCLES_MAX);
    for (int k = 0; k < SKIN_PICTURE_COUNT; k++) {
      SCOPED_TRACE(skin_pictures[k].file);
      SDL_Surface* expected = expected_surface(folder + skin_pictures[k].file, k, c.shown[k]);
      EXPECT_TRUE(same_pixels(skin.*role_surfaces[k], expected));
      SDL_FreeSurface(expected);
    }
  }
}

} // namespace
