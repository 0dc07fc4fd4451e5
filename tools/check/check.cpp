// The checks of vorpex-check. Language files go through the program's own
// line reader and skin pictures through the loader's own decoder and
// conversion, so that what is reported is what the console would do.
#include "check.h"

#include "platform/platform.h"
#include "settings/config.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "shared/files.h"
#include "skins/skin.h"
#include "ui/text_room.h"

#include <SDL.h>
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The font has glyphs for these bytes only.
bool has_glyph(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Bytes as they may stand in a finding, which is one line: control bytes
// as \xNN; with glyphs_only, every byte without a glyph, and the text cut
// after 40 bytes.
std::string shown(const std::string& text, bool glyphs_only) {
  std::string out;
  // The limit counts input bytes, not output: 40 control bytes turn into 160 characters before the
  // "..." is added. Without glyphs_only the limit is the whole text, so a path is printed in full.
  const size_t limit = glyphs_only ? 40 : text.size();
  for (size_t k = 0; k < text.size() && k < limit; k++) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    // Bytes from 0x80 up pass unchanged unless glyphs_only is set, so a UTF-8 path stays readable,
    // while an "é" quoted from a message becomes \xC3\xA9. A newline is escaped in both modes,
    // which keeps a finding on one line.
    if (c >= 0x20 && c != 0x7F && (c < 0x80 || !glyphs_only)) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

// Where findings about one file go. The file name is expected to have gone through shown()
// already, because report() prints it as it is. The stream and the count belong to the caller, and
// several Findings may share them.
struct Findings {
  std::string file; // as printed
  FILE* out;
  CheckCount* count;
};

// The attribute has the compiler check the arguments from the fifth on against the format, which
// is the fourth parameter.
void report(Findings* f, int line, bool error, const char* format, ...) __attribute__((format(printf, 4, 5)));

void report(Findings* f, int line, bool error, const char* format, ...) {
  // A longer text is cut to fit and still ends in a NUL. The file name is printed separately, so a
  // long path takes no room from the text.
  char text[768];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fprintf(f->out, "%s:%d: %s: %s\n", f->file.c_str(), line, error ? "error" : "warning", text);
  (error ? f->count->errors : f->count->warnings)++;
}

// A line that is neither an error nor a warning: what a picture costs.
void note(Findings* f, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

void note(Findings* f, int line, const char* format, ...) {
  char text[768];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fprintf(f->out, "%s:%d: note: %s\n", f->file.c_str(), line, text);
}

// The folder part of a path, ending in "/" ("./" for a bare name).
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
  // A path that ends in "/" gives an empty name, so a folder's slash has to be removed before the
  // call.
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a name cannot be saved in vorpex.ini: the file holds one word a
// setting, read a line of 255 bytes at a time.
std::string unsaveable_name(const std::string& name) {
  // To be called once setting_word_fits() has refused the name: the loop looks for a forbidden
  // byte, and if there is none, the length is taken to be the reason.
  for (char c : name) {
    // Without the cast, a byte from 0x80 up would be negative where char is signed, and every
    // accented letter would pass for a control byte.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b <= ' ' || b == 0x7F)
      return "the name holds '" + shown(std::string(1, c), true) +
             "': vorpex.ini holds a name as one word, without blanks or control bytes";
  }
  return "the name has " + std::to_string(name.size()) + " bytes, more than a line of vorpex.ini holds";
}

// ---- language files ----

// Whether a word is a message number as the key writes it, without its
// colon: the decimal number 0 to 70, without sign or leading zero.
bool is_message_number(const std::string& word) {
  if (word.empty() || word.size() > 2 || (word.size() == 2 && word[0] == '0')) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  return std::stoi(word) < MESSAGE_COUNT;
}

// The letter that a byte without a glyph stands for, in UTF-8 for the
// finding: a translator's editor often writes UTF-8, where a letter with an
// accent takes two bytes, while the program reads the file one byte a
// character, as Latin-1. "" when the bytes from at are no letter of either.
std::string letter_at(const std::string& text, size_t at, bool* utf8) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  *utf8 = lead >= 0xC2 && lead <= 0xDF && (next & 0xC0) == 0x80;
  if (*utf8) return text.substr(at, 2);
  if (lead >= 0xC0 && lead != 0xD7 && lead != 0xF7) // a Latin-1 letter
    return std::string(1, static_cast<char>(0xC0 | lead >> 6)) + static_cast<char>(0x80 | (lead & 0x3F));
  return "";
}

struct MessageSeen {
  // While this is false, the line and the text below mean nothing.
  bool set;
  int line;         // line of the text that wins
  std::string text; // as the program holds it
};

// Why the program reads nothing (no messages, settings or pairs) from the file.
void report_unopened(Findings* f, const char* path, const char* what = "messages") {
  struct stat status;
  if (stat(path, &status) != 0) report(f, 1, true, "cannot be opened: %s", strerror(errno));
  else if (S_ISDIR(status.st_mode)) report(f, 1, true, "is a folder: the program reads no %s from it", what);
  else if (!S_ISREG(status.st_mode))
    report(f, 1, true, "is not a plain file (a pipe or a device): the program reads no %s from it", what);
  else report(f, 1, true, "cannot be read: %s", strerror(errno));
}

// A settings file larger than the program reads: the first line it
// ignores, and why.
void report_past_bound(Findings* f, int number, const SettingsFile& file) {
  if (file.cut)
    report(f, number, false,
           "the program reads %ld bytes of the file, in whole lines: this line and the rest are ignored",
           SETTINGS_FILE_BYTES);
}

// The number of bytes next_settings_line put in line, NUL bytes of the file
// included: the buffer is filled with non-zero bytes first, so its last NUL
// is the end.
size_t bytes_read(const char* line, size_t size) {
  // Searching from the end finds the terminator fgets wrote, not a NUL from the file. For a file
  // line of a, b, NUL, c and newline, the buffer holds those five bytes, a NUL and then filler:
  // the result is 5, where strlen() gives 2. The filler must be renewed before each fgets, or a
  // NUL of an earlier line could be found.
  size_t end = size - 1;
  while (end > 0 && line[end] != '\0') end--;
  return end;
}

void judge_line(Findings* f, int number, const char* line, MessageSeen* seen) {
  Message n;
  std::string key, text;
  bool more;
  switch (read_language_line(line, &n, &key, &text, &more)) {
  case LANGUAGE_NO_WORD:
  case LANGUAGE_COMMENT: return;
  case LANGUAGE_ONE_WORD:
    report(f, number, false, "skipped: '%s' is a single word (a message is a number with a colon, then its text)",
           shown(key, true).c_str());
    return;
  case LANGUAGE_BAD_KEY:
    if (key[0] == '#')
      report(f, number, false, "skipped: a comment begins with '#' as a word of its own, not '%s'",
             shown(key, true).c_str());
    else if (is_message_number(key))
      report(f, number, false, "skipped: '%s' has no colon: write '%s:' and then the text", shown(key, true).c_str(),
             shown(key, true).c_str());
    else
      report(f, number, false, "skipped: '%s' is not a message number (%s, without sign or leading zero)",
             shown(key, true).c_str(), message_key_range().c_str());
    return;
  case LANGUAGE_MESSAGE: break;
  }
  if (more)
    report(f, number, false, "message %d: only the first word after the number is read; write _ for a space", n);
  if (seen[n].set)
    report(f, number, false, "message %d set again: this text replaces the one of line %d", n, seen[n].line);
  if (!message_is_drawn(n)) report(f, number, false, "message %d is shown by no screen", n);
  seen[n].set = true;
  seen[n].line = number;
  seen[n].text = text;
}

// The longest name among the languages beside the file, the file's own
// among them: the settings screen shows any of them after message 34.
size_t longest_language_name(const std::string& path) {
  // The result is left in the shared language_list and language_count, read just below.
  discover_languages_in(folder_of(path).c_str());
  size_t longest = 0;
  for (int k = 0; k < language_count; k++) longest = std::max(longest, language_list[k].size());
  std::string own = base_of(path);
  // The file's own name counts even if the list lacks it. "english.lng" gives 7; a bare ".lng" has
  // no name and adds nothing.
  if (own.size() > 4 && own.compare(own.size() - 4, 4, ".lng") == 0) longest = std::max(longest, own.size() - 4);
  return longest;
}

void judge_messages(Findings* f, const std::string& path, const MessageSeen* seen) {
  for (int n = 0; n < MESSAGE_COUNT; n++) {
    if (!seen[n].set) {
      if (message_is_drawn(static_cast<Message>(n)))
        report(f, 1, true, "message %d is not set: its place on screen stays empty (english.lng has every one)", n);
      continue;
    }
    const std::string& text = seen[n].text;
    for (size_t k = 0; k < text.size(); k++) {
      const unsigned char c = static_cast<unsigned char>(text[k]);
      if (has_glyph(c)) continue;
      bool utf8 = false;
      const std::string letter = letter_at(text, k, &utf8);
      std::string why;
      if (utf8)
        why = ": it begins the letter '" + letter +
              "' written in UTF-8, but the program reads the file as Latin-1, one byte a character";
      else if (!letter.empty()) why = ": it is the letter '" + letter + "' in Latin-1";
      report(f, seen[n].line, true,
             "message %d: byte \\x%02X has no glyph%s (the font has the characters 0x20 to 0x7E; write letters "
             "without accents)",
             n, c, why.c_str());
      break;
    }
  }

  size_t lengths[MESSAGE_COUNT];
  for (int n = 0; n < MESSAGE_COUNT; n++) lengths[n] = seen[n].text.size();
  const size_t language_name = longest_language_name(path);
  for (int k = 0; k < text_room_count(); k++) {
    const TextRoom& room = text_rooms()[k];
    const int used = text_room_used(room, lengths, MESSAGE_COUNT, language_name);
    if (used <= room.room) continue;
    int line = 1;
    std::string names;
    for (Message n : room.messages) {
      if (n == NO_MESSAGE) continue;
      if (seen[n].set) line = std::max(line, seen[n].line);
      names += names.empty() ? "" : " + ";
      names += std::to_string(n);
    }
    const int over = used - room.room;
    const bool several = names.find('+') != std::string::npos;
    report(f, line, true, "%s %s too long for %s: %d pixels too wide (%d characters less)",
           several ? "messages" : "message", (names + (several ? " together are" : " is")).c_str(), room.where, over,
           (over + 5) / 6);
  }
}

// ---- skins ----

// Raw pixel k of a locked surface of 1 to 4 bytes a pixel.
Uint32 pixel_value(const SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
  case 1: return *p;
  case 2: {
    Uint16 v;
    memcpy(&v, p, 2);
    return v;
  }
  case 3:
    return SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2])
                                           : (Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0]);
  default: {
    Uint32 v;
    memcpy(&v, p, 4);
    return v;
  }
  }
}

// Transparency as the screens will draw it: the colour key of the converted
// surface against the pixels of the decoded picture.
void judge_colours(Findings* f, SDL_Surface* decoded, SDL_Surface* shown_surface, const SkinPicture& picture) {
  const int w = std::min(decoded->w, shown_surface->w), h = std::min(decoded->h, shown_surface->h);
  long see_through = 0, near_magenta = 0, clear = 0, translucent = 0;
  const bool keyed = (shown_surface->flags & SDL_SRCCOLORKEY) != 0;
  const Uint32 key = shown_surface->format->colorkey;
  SDL_LockSurface(decoded);
  SDL_LockSurface(shown_surface);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(pixel_value(decoded, x, y), decoded->format, &r, &g, &b, &a);
      if (a != 255 && decoded->format->Amask) (a == 0 ? clear : translucent)++;
      if (keyed && pixel_value(shown_surface, x, y) == key) {
        see_through++;
        if (!(r == 255 && g == 0 && b == 255)) near_magenta++;
      }
    }
  SDL_UnlockSurface(shown_surface);
  SDL_UnlockSurface(decoded);
  Uint8 kr, kg, kb;
  SDL_GetRGB(decoded->format->colorkey, decoded->format, &kr, &kg, &kb);
  if ((decoded->flags & SDL_SRCCOLORKEY) && !(kr == 255 && kg == 0 && kb == 255))
    report(f, 1, false, "its transparent colour (%d, %d, %d) is ignored%s", kr, kg, kb,
           picture.keyed ? ": only magenta (255, 0, 255) is transparent" : ": the background is opaque");
  const char* ignored =
      picture.keyed ? ": paint them magenta (255, 0, 255) to see through them" : ": the background is opaque";
  if (clear > 0)
    report(f, 1, false, "%ld pixels are fully transparent, but transparency in the file is ignored%s", clear, ignored);
  if (translucent > 0)
    report(f, 1, false, "%ld pixels are partly transparent, but transparency in the file is ignored%s", translucent,
           ignored);
  if (picture.keyed && see_through == 0)
    report(f, 1, false, "has no magenta (255, 0, 255) pixel: nothing of it is transparent on screen");
  if (near_magenta > 0)
    report(f, 1, false, "%ld pixels close to magenta become transparent too (the screen has 16-bit colour)",
           near_magenta);
}

// The bytes of a file, up to the most the loader reads of a picture.
std::string file_start(const std::string& path) {
  std::string bytes;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t got;
    const size_t most = static_cast<size_t>(PICTURE_MEMORY_MAX);
    while (bytes.size() <= most && (got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    fclose(file);
  }
  return bytes;
}

// What the loader judged a picture file would cost, from its bytes.
PictureCost cost_of_file(const std::string& path) {
  std::string bytes = file_start(path);
  PictureForm form = PICTURE_JPEG;
  (void)picture_form(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &form);
  PictureCost cost;
  size_t size = bytes.size();
  judge_picture_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), &size, form, &cost);
  return cost;
}

// Why a name that the loader finds no file under stands there all the
// same: a link that leads nowhere, or round in a loop.
bool report_link(Findings* f, const std::string& path) {
  struct stat status;
  // lstat() looks at the link itself, where stat() would follow it. A false result tells the
  // caller that no link explains the missing picture, and that it may look for other reasons.
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  errno = 0;
  const bool loop = stat(path.c_str(), &status) != 0 && errno == ELOOP;
  if (loop) report(f, 1, false, "is a link in a loop of links: the built-in picture is shown");
  else report(f, 1, false, "is a link to nothing (no file where it leads): the built-in picture is shown");
  return true;
}

// What a picture took, here and as the console's cycles, against what the
// skin's pictures had left before it.
void report_cost(Findings* f, const PictureBudget& budget, long long left_before) {
  note(f, 1,
       "decoded and converted in %.1f ms here, some %lld million cycles of the console's (%.2f s at 200 MHz), of "
       "the %lld million the skin's pictures may take together (%lld million were left)",
       budget.cpu_time / 1000.0, budget.cycles / 1000000, budget.cycles / 200e6, SKIN_PICTURE_CYCLES / 1000000,
       left_before / 1000000);
}

// The skin's pictures are judged in the loader's order, within one budget
// as the loader's.
void judge_picture(Findings* f, const std::string& folder, int k, PictureBudget* budget) {
  const SkinPicture& picture = skin_pictures[k];
  const std::string path = folder + picture.file;
  PictureFate fate;
  const long long left_before = budget->cycles_left;
  begin_picture(budget);
  SDL_Surface* decoded = decode_skin_picture(path.c_str(), &fate, budget);
  SDL_Surface* converted = decoded ? convert_skin_picture(decoded, k) : nullptr;
  if (!end_picture(budget) && decoded) {
    fate = PICTURE_OUT_OF_TIME;
    SDL_FreeSurface(converted);
    SDL_FreeSurface(decoded);
    converted = decoded = nullptr;
  }
  if (fate == PICTURE_READ || fate == PICTURE_OUT_OF_TIME || fate == PICTURE_OUT_OF_MEMORY)
    report_cost(f, *budget, left_before);
  const char* instead = "the built-in picture is shown instead";
  switch (fate) {
  case PICTURE_MISSING: {
    if (report_link(f, path)) break;
    std::string similar;
    if (DIR* dir = opendir(folder.c_str())) {
      while (struct dirent* e = readdir(dir))
        if (strcasecmp(e->d_name, picture.file) == 0 && strcmp(e->d_name, picture.file) != 0) similar = e->d_name;
      closedir(dir);
    }
    if (!similar.empty())
      report(f, 1, false,
             "not in the skin (there is '%s', but names are case-sensitive): the built-in picture is shown",
             shown(similar, true).c_str());
    else report(f, 1, false, "not in the skin: the built-in picture is shown");
    break;
  }
  case PICTURE_NOT_A_FILE: report(f, 1, true, "is not a plain file: %s", instead); break;
  case PICTURE_UNREADABLE: report(f, 1, true, "cannot be read whole: %s", instead); break;
  case PICTURE_UNKNOWN_FORM: report(f, 1, true, "is neither a PNG, a BMP nor a JPEG picture: %s", instead); break;
  case PICTURE_UNDECODABLE:
    report(f, 1, true, "cannot be decoded (%s): %s", shown(SDL_GetError(), true).c_str(), instead);
    break;
  case PICTURE_UNCONVERTIBLE: report(f, 1, true, "has pixels of a palette it does not hold: %s", instead); break;
  case PICTURE_TOO_LARGE: {
    const PictureCost cost = cost_of_file(path);
    if (cost.w > PICTURE_SIDE_MAX || cost.h > PICTURE_SIDE_MAX)
      report(f, 1, true,
             "is %ldx%ld pixels, more than the %ld a side a picture may have; the screen is %dx%d: scale it down: %s",
             cost.w, cost.h, PICTURE_SIDE_MAX, SCREEN_W, SCREEN_H, instead);
    else
      report(f, 1, true,
             "is %ldx%ld pixels: decoded (%ld KiB) beside its file (%ld KiB) they would take more than the %ld KiB a "
             "picture may take while it loads; the screen is %dx%d: scale it down: %s",
             cost.w, cost.h, cost.decoded_bytes >> 10, cost.file_bytes >> 10, PICTURE_MEMORY_MAX >> 10, SCREEN_W,
             SCREEN_H, instead);
    break;
  }
  case PICTURE_FILE_TOO_LARGE: {
    struct stat status;
    const long long size = stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
    report(f, 1, true, "has %lld bytes, more than the %ld a picture may have: %s", size, PICTURE_MEMORY_MAX, instead);
    break;
  }
  case PICTURE_OUT_OF_TIME:
    report(f, 1, true,
           "takes more than the %lld million cycles of the console's that were left of the %lld million the skin's "
           "pictures may take together (a second at 200 MHz): %s, and after it the built-in pictures of the roles "
           "that follow",
           left_before / 1000000, SKIN_PICTURE_CYCLES / 1000000, instead);
    break;
  case PICTURE_OUT_OF_MEMORY:
    report(f, 1, true, "takes more than the %ld KiB a picture may take while it loads, with its file: %s",
           PICTURE_MEMORY_MAX >> 10, instead);
    break;
  case PICTURE_DAMAGED_CHUNK:
    report(f, 1, true,
           "is a PNG picture with a damaged chunk '%s' (its length or its CRC is wrong, or no decoder knows it): %s",
           shown(cost_of_file(path).chunk, true).c_str(), instead);
    break;
  case PICTURE_CUT_SHORT:
    report(f, 1, true, "cannot be decoded (damaged: cut short before its end): %s", instead);
    break;
  case PICTURE_READ: break;
  }
  if (!decoded) return;
  if (decoded->w != picture.w || decoded->h != picture.h) {
    const bool smaller = decoded->w < picture.w || decoded->h < picture.h;
    report(f, 1, false, "is %dx%d where the screens use %dx%d: it is drawn from its top left corner%s", decoded->w,
           decoded->h, picture.w, picture.h,
           smaller ? (k == PICTURE_BACKGROUND ? ", black beyond it" : ", and what lies beyond it is not drawn")
                   : " and cut");
  }
  if (converted) judge_colours(f, decoded, converted, picture);
  else
    report(f, 1, true, "cannot be converted to the screen's colours at %dx%d (%s): %s", decoded->w, decoded->h,
           shown(SDL_GetError(), true).c_str(), instead);
  SDL_FreeSurface(converted);
  SDL_FreeSurface(decoded);
}

bool is_skin_picture(const char* name) {
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++)
    if (strcmp(name, skin_pictures[k].file) == 0) return true;
  return false;
}

// A name without its ending, and its ending from the dot on.
std::string stem_of(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string ending_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// What a file that the program never reads could be renamed to: a picture
// in another form than PNG keeps the PNG name, as the loader knows a
// picture by its bytes.
std::string rename_hint(const std::string& name) {
  const std::string ending = ending_of(name);
  const bool picture = strcasecmp(ending.c_str(), ".jpg") == 0 || strcasecmp(ending.c_str(), ".jpeg") == 0 ||
                       strcasecmp(ending.c_str(), ".bmp") == 0 || strcasecmp(ending.c_str(), ".png") == 0;
  if (!picture) return "";
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++)
    if (strcasecmp(stem_of(name).c_str(), stem_of(skin_pictures[k].file).c_str()) == 0)
      return std::string("; a JPEG or a BMP picture is read under the PNG name: rename it ") + skin_pictures[k].file;
  return "; a JPEG or a BMP picture is read under one of these PNG names";
}

// The skin folders beside a folder that is not there, for a mistyped name.
std::string skins_beside(const std::string& folder) {
  std::string parent = folder.substr(0, folder.size() - 1);
  parent = folder_of(parent);
  std::vector<std::string> names;
  if (DIR* dir = opendir(parent.c_str())) {
    while (struct dirent* e = readdir(dir)) {
      struct stat status;
      if (e->d_name[0] != '.' && stat((parent + e->d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        names.push_back(shown(e->d_name, true));
    }
    closedir(dir);
  }
  if (names.empty()) return "";
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return " (" + shown(parent, false) + " holds " + list + ")";
}

} // namespace

void check_language_file(const char* path, FILE* out, CheckCount* count) {
  Findings f{shown(path, false), out, count};
  const std::string name = base_of(path);
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lng") != 0)
    report(&f, 1, false, "the program lists only files named NAME.lng in lng/");
  else if (!setting_word_fits("language:", name.substr(0, name.size() - 4)))
    report(&f, 1, true, "%s: the settings screen does not offer it",
           unsaveable_name(name.substr(0, name.size() - 4)).c_str());
  SettingsFile file;
  if (!read_settings_file(path, &file)) {
    report_unopened(&f, path);
    return;
  }
  MessageSeen seen[MESSAGE_COUNT] = {};
  char line[SETTINGS_LINE_BYTES];
  int number = 1;
  bool continued = false; // the last piece did not end its line
  for (;;) {
    memset(line, 'x', sizeof line);
    if (!next_settings_line(&file, line)) break;
    const size_t length = bytes_read(line, sizeof line);
    const bool ends = length > 0 && line[length - 1] == '\n';
    if (!continued && !ends && length == sizeof line - 1)
      report(&f, number, false, "longer than 255 bytes: the program reads it as several lines");
    if (strlen(line) < length) report(&f, number, false, "holds a NUL byte: the program reads the line up to it");
    judge_line(&f, number, line, seen);
    continued = !ends;
    if (ends) number++;
  }
  report_past_bound(&f, number, file);
  judge_messages(&f, path, seen);
}

void check_settings_file(const char* path, FILE* out, CheckCount* count) {
  Findings f{shown(path, false), out, count};
  SettingsFile file;
  if (!read_settings_file(path, &file)) {
    report_unopened(&f, path, base_of(path) == "vorpex.vqa" ? "pairs" : "settings");
    return;
  }
  // The lines read are whole: the first one ignored follows the last of them.
  report_past_bound(&f, 1 + static_cast<int>(std::count(file.bytes.begin(), file.bytes.end(), '\n')), file);
}

void check_skin_folder(const char* path, FILE* out, CheckCount* count) {
  std::string folder = path;
  if (folder.empty() || folder.back() != '/') folder += '/';
  Findings f{shown(folder, false), out, count};
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) {
    report(&f, 1, true, "no such skin: there is no folder of this name%s", skins_beside(folder).c_str());
    return;
  }
  if (!S_ISDIR(status.st_mode)) {
    report(&f, 1, true, "is not a folder: a skin is a folder skin/NAME/ beside the program");
    return;
  }
  std::string name = folder.substr(0, folder.size() - 1);
  name = base_of(name);
  if (name.size() > 16)
    report(&f, 1, false, "the name has %zu characters; the settings screen has room for 16", name.size());
  if (!setting_word_fits("skin:", name)) {
    report(&f, 1, true, "%s: the settings screen does not offer it", unsaveable_name(name).c_str());
  } else {
    for (char c : name)
      if (!has_glyph(static_cast<unsigned char>(c))) {
        report(&f, 1, false, "the name holds '%s', a byte without a glyph: the settings screen shows a gap there",
               shown(std::string(1, c), true).c_str());
        break;
      }
  }
  if (name == "default")
    report(&f, 1, false, "the folder 'default' is offered a second time, after the built-in default");

  PictureBudget budget;
  start_picture_budget(&budget);
  for (int k = 0; k < SKIN_PICTURE_COUNT; k++) {
    Findings picture{shown(folder + skin_pictures[k].file, false), out, count};
    judge_picture(&picture, folder, k, &budget);
  }
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(dir)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0 || is_skin_picture(e->d_name)) continue;
      Findings other{shown(folder + e->d_name, false), out, count};
      report(&other, 1, false, "not read: a skin holds only bg.png, fonte.png, icones.png and outils.png%s",
             rename_hint(e->d_name).c_str());
    }
    closedir(dir);
  }
}

// ---- contrast ----

void check_skin_contrast(const char* path, const char* measure, FILE* out, CheckCount* count) {
  std::string folder = path;
  if (folder.empty() || folder.back() != '/') folder += '/';
  Findings f{shown(folder, false), out, count};
  const std::string name = base_of(folder.substr(0, folder.size() - 1)),
                    skins = folder_of(folder.substr(0, folder.size() - 1));
  const std::string run = folder_of(skins.substr(0, skins.size() - 1));
  std::string not_measured;
  if (base_of(skins.substr(0, skins.size() - 1)) != "skin") not_measured = "the skin is not in a folder skin/";
  else if (access(measure, X_OK) != 0)
    not_measured = "vorpex-replay, which plays the screens, is not beside vorpex-check";
  else if (access((run + "lng/english.lng").c_str(), R_OK) != 0) not_measured = "there is no lng/english.lng in " + run;
  else if (access(platform_card_root(), R_OK) != 0)
    not_measured = "there is no card at " + std::string(platform_card_root()) + " to play the screens on";
  if (!not_measured.empty()) {
    report(&f, 1, false, "the contrast is not measured: %s", shown(not_measured, false).c_str());
    return;
  }
  // The measure of vorpex-replay --contrast, in English, in the folder of
  // skin/: each goal that falls short is an error, with its figure.
  const std::string command = "cd " + shell_word(run) + " && " + shell_word(measure) +
                              " --contrast --language english --skin " + shell_word(name) + " 2>&1";
  fflush(nullptr);
  FILE* pipe = popen(command.c_str(), "r");
  std::string printed, line;
  char chunk[4096];
  size_t got;
  while (pipe && (got = fread(chunk, 1, sizeof chunk, pipe)) > 0) printed.append(chunk, got);
  const int status = pipe ? pclose(pipe) : -1;
  int goals = 0;
  for (size_t at = 0, end; at < printed.size(); at = end + 1) {
    end = printed.find('\n', at);
    if (end == std::string::npos) end = printed.size();
    line = printed.substr(at, end - at);
    if (line.compare(0, 5, "goal ") != 0) continue;
    goals++;
    const std::string verdict = ": falls short";
    if (line.size() > verdict.size() && line.compare(line.size() - verdict.size(), verdict.size(), verdict) == 0)
      report(&f, 1, true, "contrast: %s", shown(line.substr(5), false).c_str());
  }
  // The tool's exit status 3: the card is not as the sheet's walk needs
  // it, which it says on its one line.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3 && goals == 0) {
    const std::string said = "vorpex-replay: ";
    if (line.compare(0, said.size(), said) == 0) line = line.substr(said.size());
    report(&f, 1, false, "the contrast is not measured: %s", shown(line, false).c_str());
    return;
  }
  const bool measured = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1) && goals == 3;
  if (!measured)
    report(&f, 1, true, "the contrast could not be measured: %s",
           shown(printed.empty() ? "vorpex-replay printed nothing" : line, false).c_str());
}
