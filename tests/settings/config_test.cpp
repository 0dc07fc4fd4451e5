// vorpex.ini: the file written on a first start, how every key is read,
// brought into range and written back, and what hostile files do.
#include "core/browsing.h"
#include "core/settings_record.h"
#include "platform/platform.h"
#include "settings/associations.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Makes dir the start directory (working directory) with a card folder of
// its own, and returns the card root.
std::string enter(const TempDir& dir) {
  // The closing slash is part of the card root: the tests append names straight to it and expect
  // it in path_start, browse_root and current_path.
  std::string card = dir.path + "card/";
  make_dir(card);
  platform_set_card_root(card.c_str());
  // TempDir's path ends in a slash, which start_dir must go without, so the last character is cut
  // off.
  start_dir = dir.path.substr(0, dir.path.size() - 1);
  // EXPECT is used because gtest's ASSERT macros return from the function without a value, which a
  // function returning a string does not allow.
  EXPECT_EQ(0, chdir(dir.path.c_str()));
  return card;
}

// Each file holds one message, enough for the name to be listed as a language. Call it at most
// once per directory, since it creates the lng folder itself.
void install_languages(const TempDir& dir, const std::vector<std::string>& names) {
  make_dir(dir.path + "lng");
  for (const std::string& name : names) write_file(dir.path + "lng/" + name + ".lng", "0: x\n");
}

// The result is compared with the whole file byte for byte, so the order of the keys, the blank
// line under the heading and the one at the end all count. The card root and the language are
// parameters because their defaults depend on what the test has set up.
std::string default_ini(const std::string& card, const std::string& language) {
  return "# Vorpex setting\n\nspeed: 66\nrepetition_delay: 10\npath_start: " + card +
         "\nversion: normal\ngamma: 0.800000\nsort: 1\ncolumn_2: 0\nfolder_size: 0\nlanguage: " + language +
         "\nskin: default\ndate_format: mm-dd-yyyy\nquit_program: /usr/gp2x/gp2xmenu\nbutton_navigate: A\n"
         "button_validate: B\nbutton_select_file: Y\nbutton_change_tool: X\nbutton_use_tool: B\n\n";
}

// The text with the line of the same key as line (up to ": ") replaced.
std::string with_line(std::string text, const std::string& line) {
  // For "speed: 150" the key becomes "\nspeed: ". The newline in front ties the match to the start
  // of a line, so the same word inside a value or a longer key is not taken. It also means that
  // the very first line of the text, the heading, cannot be replaced.
  std::string key = "\n" + line.substr(0, line.find(':') + 1) + " ";
  size_t at = text.find(key);
  // Returning this text makes the caller's comparison fail and show the key. If the search went
  // on, npos + 1 would wrap to 0 and the heading would be overwritten instead.
  if (at == std::string::npos) return "no line " + key;
  size_t end = text.find('\n', at + 1);
  // The range starts after the newline in front and stops before the one behind, so both stay and
  // the line may change its length.
  return text.replace(at + 1, end - at - 1, line);
}

void replace_all(std::string* text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched word
  // is not expanded again. The searched word must not be empty: it would be found at every
  // position and the text would grow without end.
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

// The text must not be longer than bytes, as the unsigned subtraction would wrap to a huge count.
// padded("#", 252) gives the sign followed by 251 blanks.
std::string padded(const std::string& text, size_t bytes) { return text + std::string(bytes - text.size(), ' '); }

} // namespace

// load_settings alone has to write the file here; no save is called. The language is english
// whenever it is installed, another installed one otherwise (deutsch alone gives deutsch), and an
// empty name when there is none.
TEST(ConfigFile, MissingFileIsWrittenWithDefaults) {
  struct Case {
    std::vector<std::string> installed;
    const char* language_line;
  } cases[] = {
      {{"english"}, "english"},
      {{}, ""},
      {{"deutsch"}, "deutsch"},
      {{"deutsch", "english", "francais"}, "english"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language_line);
    TempDir dir;
    std::string card = enter(dir);
    // With no names the lng folder itself is missing, which load_settings has to cope with as
    // well.
    if (!c.installed.empty()) install_languages(dir, c.installed);
    load_settings();
    EXPECT_EQ(default_ini(card, c.language_line), read_file(dir.path + "vorpex.ini"));
    EXPECT_EQ(66, settings.speed);
    EXPECT_EQ(10, settings.repetition_delay);
    EXPECT_EQ(card, settings.path_start);
    EXPECT_EQ(card, settings.browse_root);
    EXPECT_EQ(card, current_path);
    // The comparison is exact, which works because both sides are the float nearest to 0.8; a
    // double 0.8 would differ.
    EXPECT_EQ(0.8f, settings.gamma);
    EXPECT_EQ(1, settings.sort);
    EXPECT_EQ(0, settings.column_2);
    EXPECT_EQ(0, settings.folder_size);
    EXPECT_EQ(0, settings.skin);
    EXPECT_EQ(0, settings.date_format);
    // The default /usr/gp2x/gp2xmenu is kept in two parts, and the slash belongs to the directory.
    EXPECT_EQ("/usr/gp2x/", settings.quit_dir);
    EXPECT_EQ("gp2xmenu", settings.quit_file);
    EXPECT_EQ(BUTTON_A, settings.button_navigate);
    EXPECT_EQ(BUTTON_B, settings.button_validate);
    EXPECT_EQ(BUTTON_Y, settings.button_select_file);
    EXPECT_EQ(BUTTON_X, settings.button_change_tool);
    EXPECT_EQ(BUTTON_B, settings.button_use_tool);
    EXPECT_EQ(0, settings.save_current_as_start);
  }
}

// What counts as a first start is the missing file, not missing values: an existing file with
// nothing usable in it is left alone by load_settings and replaced by the full default text at the
// next save_settings. A key with no value after its colon counts as not given.
TEST(ConfigFile, FileWithoutSettingsGivesDefaultsAndStaysAsItIs) {
  for (const std::string& content : {""s, "# only a comment\n\n   \n"s, "speed:\nsort:\n"s}) {
    TempDir dir;
    std::string card = enter(dir);
    install_languages(dir, {"english"});
    write_file(dir.path + "vorpex.ini", content);
    load_settings();
    EXPECT_EQ(content, read_file(dir.path + "vorpex.ini"));
    save_settings();
    EXPECT_EQ(default_ini(card, "english"), read_file(dir.path + "vorpex.ini"));
  }
}

// Each input is read, brought into range and written back: the written file
// is the default one with the listed lines changed. CARD stands for the card
// root, which holds the folders "sub", "my" and "my dir" and a file.
TEST(ConfigFile, ValuesAreReadClampedAndWrittenBack) {
  // The long rows depend on where the 255-byte cut falls. A comment padded to 248 bytes plus the 7
  // of "sort: 3" fits exactly, so the setting is still part of the comment. Padded to 255, it
  // leaves "sort: 3" as a line of its own, which is read. Padded to 252, it takes "spe" along and
  // leaves "ed: 150", which is no known key.
  struct Case {
    // Numbers are narrowed to the width of their field before they are brought into range. A
    // repetition_delay of 300 becomes 300 - 256 = 44, which is in range and stays, while 256
    // becomes 0 and is raised to 1. A sort of -1 ends at the upper bound 4, as an unsigned byte of
    // 255 would.
    std::string input;
    // When a key comes twice the later usable value counts: "sort: 2" then "sort: 0" gives 0. A
    // later value that cannot be read, such as "speed: fast" or "gamma: nan", leaves the earlier
    // one in place. An empty list means that the whole default file is expected.
    std::vector<std::string> written;
  } cases[] = {
      {"speed: 150\n", {"speed: 150"}},
      {"speed: 20\n", {"speed: 66"}},
      {"speed: 500\n", {"speed: 200"}},
      {"speed: 133MHz\n", {"speed: 133"}},
      {"speed: +120\n", {"speed: 120"}},
      {"speed: 4294967395\n", {"speed: 99"}}, // 2^32 + 99: the low 32 bits
      {"speed: 999999999999999999999999999\n", {"speed: 66"}},
      {"speed: fast\n", {"speed: 66"}},
      {"speed: 150\nspeed: fast\n", {"speed: 150"}},
      {"speed:\n", {"speed: 66"}},
      {"speed: 100 200 300\n", {"speed: 100"}},
      {" \t speed:\t\t150 \r\n", {"speed: 150"}},
      {"speed: 150", {"speed: 150"}},
      {"Speed: 150\n", {"speed: 66"}},
      {"speed 150\n", {"speed: 66"}},
      {"#speed: 100\n", {"speed: 66"}},
      {"# speed: 100\n", {"speed: 66"}},
      {"speed: 150\0 sort: 3\nsort: 2\n"s, {"speed: 150", "sort: 2"}},
      {"spe\0ed: 150\n"s, {"speed: 66"}},
      {"repetition_delay: 0\n", {"repetition_delay: 1"}},
      {"repetition_delay: 150\n", {"repetition_delay: 100"}},
      {"repetition_delay: 300\n", {"repetition_delay: 44"}},
      {"repetition_delay: 256\n", {"repetition_delay: 1"}},
      {"repetition_delay: 55\n", {"repetition_delay: 55"}},
      {"gamma: 3\n", {"gamma: 2.000000"}},
      {"gamma: 0.1\n", {"gamma: 0.500000"}},
      {"gamma: 1.25\n", {"gamma: 1.250000"}},
      {"gamma: -1\n", {"gamma: 0.500000"}},
      {"gamma: nan\n", {"gamma: 0.800000"}},
      {"gamma: 1.5\ngamma: nan\n", {"gamma: 1.500000"}},
      {"gamma: inf\n", {"gamma: 2.000000"}},
      {"gamma: -inf\n", {"gamma: 0.500000"}},
      {"gamma: bright\n", {"gamma: 0.800000"}},
      {"sort: 9\n", {"sort: 4"}},
      {"sort: -1\n", {"sort: 4"}},
      {"sort: 3\n", {"sort: 3"}},
      {"sort: 2\nsort: 0\n", {"sort: 0"}},
      {"column_2: 7\n", {"column_2: 2"}},
      {"column_2: 1\n", {"column_2: 1"}},
      {"folder_size: -3\n", {"folder_size: 0"}},
      {"folder_size: 7\n", {"folder_size: 1"}},
      {"folder_size: 1\n", {"folder_size: 1"}},
      {"folder_size: 255\n", {"folder_size: 0"}}, // low 8 bits, signed: -1
      {"version: nand_access\n", {"version: nand_access"}},
      {"version: NAND_ACCESS\n", {"version: normal"}},
      {"version: nand_access\nversion: normal\n", {"version: normal"}},
      {"date_format: dd-mm-yyyy\n", {"date_format: dd-mm-yyyy"}},
      {"date_format: yyyy-mm-dd\n", {"date_format: mm-dd-yyyy"}},
      {"date_format: DD-MM-YYYY\n", {"date_format: mm-dd-yyyy"}},
      {"quit_program: /a/b/c\n", {"quit_program: /a/b/c"}},
      {"quit_program: menu\n", {"quit_program: menu"}},
      {"button_validate: a\n", {"button_validate: B"}},
      {"button_navigate: Z\n", {"button_navigate: A"}},
      {"button_navigate: X\nbutton_change_tool: A\n", {"button_navigate: X", "button_change_tool: A"}},
      {"language: klingon\n", {"language: english"}},
      {"skin: missing\n", {"skin: default"}},
      {"path_start: CARDsub/\n", {"path_start: CARDsub/"}},
      {"path_start: CARDsub\n", {"path_start: CARDsub"}},
      {"path_start: CARDmissing/\n", {"path_start: CARD"}},
      {"path_start: CARDfile.txt\n", {"path_start: CARD"}},
      {"path_start: CARDmy dir/\n", {"path_start: CARDmy"}},
      {"path_start: /\n", {"path_start: /"}},
      // Lines are read 255 bytes at a time; the rest of a longer line is
      // read as a line of its own.
      {padded("speed: 150", 255) + "\n", {"speed: 150"}},
      {padded("# x", 248) + "sort: 3\n", {}},
      {padded("#", 255) + "sort: 3\n", {"sort: 3"}},
      {padded("speed: 150", 255) + padded("sort: 3", 45) + "\n", {"speed: 150", "sort: 3"}},
      {padded("#", 252) + "speed: 150\n", {}},
  };
  // The reference is not const because CARD is replaced inside the row itself; the real root is
  // known only once the directory exists.
  for (Case& c : cases) {
    // Cut to 60 characters, since the padded rows would fill the failure message with blanks.
    SCOPED_TRACE(c.input.substr(0, 60));
    TempDir dir;
    std::string card = enter(dir);
    install_languages(dir, {"english"});
    make_dir(card + "sub");
    // A value ends at the first blank, so "my dir/" is read as "my". This folder must exist, or
    // the result would fall back to the card root and look like any other refused path.
    make_dir(card + "my");
    make_dir(card + "my dir");
    // Lets the file.txt row show that path_start must be a folder, not merely something that
    // exists.
    write_file(card + "file.txt", "x");
    replace_all(&c.input, "CARD", card);
    write_file(dir.path + "vorpex.ini", c.input);
    load_settings();
    // Loading leaves an existing file as it is, so the values brought into range can be seen in
    // the file only after a save.
    save_settings();
    std::string expected = default_ini(card, "english");
    // The line is copied because its CARD is replaced too. The changes add up: each round edits
    // the text left by the one before.
    for (std::string line : c.written) {
      replace_all(&line, "CARD", card);
      expected = with_line(expected, line);
    }
    EXPECT_EQ(expected, read_file(dir.path + "vorpex.ini"));
  }
}

// One line of the file feeds two values. path_start keeps the spelling given, so that a save
// writes it back as it was, while current_path is resolved and closed with a slash: "sub/../sub"
// stays as it is in the first and becomes "sub/" in the second. A missing folder or a plain file
// sends both to the card root.
TEST(ConfigFile, PathStartAndCurrentPath) {
  struct Case {
    const char* written;      // after "path_start: CARD"
    const char* path_start;   // after CARD
    const char* current_path; // after CARD
  } cases[] = {
      {"sub/", "sub/", "sub/"},
      {"sub", "sub", "sub/"}, // the browser appends names to current_path
      {"missing/", "", ""},
      {"file.txt", "", ""},
      {"sub/../sub", "sub/../sub", "sub/"}, // made whole, as the path line shows it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TempDir dir;
    std::string card = enter(dir);
    make_dir(card + "sub");
    write_file(card + "file.txt", "x");
    write_file(dir.path + "vorpex.ini", "path_start: " + card + c.written + "\n");
    load_settings();
    EXPECT_EQ(card + c.path_start, settings.path_start);
    EXPECT_EQ(card + c.current_path, current_path);
  }
}

// The word must match as a whole and in its case. "nand_access_x" begins with the right word and
// still leaves the browser at the card root.
TEST(ConfigFile, VersionChoosesTheBrowseRoot) {
  struct Case {
    const char* value;
    bool whole_system;
  } cases[] = {{"nand_access", true}, {"normal", false}, {"NAND_ACCESS", false}, {"nand_access_x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    std::string card = enter(dir);
    write_file(dir.path + "vorpex.ini", "version: "s + c.value + "\n");
    load_settings();
    EXPECT_EQ(c.whole_system ? "/" : card, settings.browse_root);
  }
}

TEST(ConfigFile, ButtonLettersAreReadPerButton) {
  struct Key {
    const char* name;
    // A pointer to member lets one loop check all five fields.
    Button Settings::*field;
    // Must agree with the letters in default_ini, as this is what an unusable word has to give.
    Button fallback;
  } keys[] = {
      {"button_navigate", &Settings::button_navigate, BUTTON_A},
      {"button_validate", &Settings::button_validate, BUTTON_B},
      {"button_select_file", &Settings::button_select_file, BUTTON_Y},
      {"button_change_tool", &Settings::button_change_tool, BUTTON_X},
      {"button_use_tool", &Settings::button_use_tool, BUTTON_B},
  };
  struct Letter {
    const char* word;
    int button; // -1: the key's own default
  } letters[] = {{"A", BUTTON_A}, {"B", BUTTON_B}, {"X", BUTTON_X}, {"Y", BUTTON_Y},
                 {"a", -1},       {"y", -1},       {"AB", -1},      {"Start", -1}};
  // One directory serves all rounds; the file is overwritten each time and holds a single key.
  TempDir dir;
  enter(dir);
  for (const Key& k : keys) {
    for (const Letter& l : letters) {
      SCOPED_TRACE(std::string(k.name) + ": " + l.word);
      write_file(dir.path + "vorpex.ini", std::string(k.name) + ": " + l.word + "\n");
      // The settings are global and keep the value of the round before, so loading has to put back
      // the default first. For button_navigate the word "a" comes right after "Y" and must give A,
      // not the Y left over.
      load_settings();
      // The dot binds tighter than .*, so k.field is taken first and then applied to settings.
      EXPECT_EQ(l.button < 0 ? k.fallback : l.button, settings.*k.field);
    }
  }
}

// The file knows four letters, and any of the tested values outside A, B and X is written as Y.
// BUTTON_UP therefore comes back as BUTTON_Y after a save and a load.
TEST(ConfigFile, ButtonNumbersAreWrittenAsLetters) {
  struct Case {
    Button button;
    const char* letter;
  } cases[] = {{BUTTON_A, "A"},  {BUTTON_B, "B"},         {BUTTON_X, "X"}, {BUTTON_Y, "Y"},
               {BUTTON_UP, "Y"}, {BUTTON_VOLUME_UP, "Y"}, {NO_BUTTON, "Y"}};
  TempDir dir;
  enter(dir);
  // Gives the remaining settings proper values before the saves below.
  load_settings();
  for (const Case& c : cases) {
    settings.button_navigate = settings.button_validate = settings.button_select_file = c.button;
    settings.button_change_tool = settings.button_use_tool = c.button;
    save_settings();
    std::string text = read_file(dir.path + "vorpex.ini");
    // The newlines on both sides make the match a whole line, so "\nbutton_navigate: Y\n" would
    // not accept a longer word starting with Y.
    for (const char* key :
         {"button_navigate", "button_validate", "button_select_file", "button_change_tool", "button_use_tool"})
      EXPECT_NE(std::string::npos, text.find("\n"s + key + ": " + c.letter + "\n")) << key << " " << int(c.button);
  }
}

// The slash stays with the directory, so the two parts joined give the value again: "a//b" is
// split into "a//" and "b". Without a slash the directory is empty, and with a slash at the end
// the file name is.
TEST(ConfigFile, QuitProgramIsSplitAfterTheLastSlash) {
  struct Case {
    const char* value;
    const char* dir;
    const char* file;
  } cases[] = {
      {"/a/b/c", "/a/b/", "c"}, {"menu", "", "menu"}, {"/a/b/", "/a/b/", ""},
      {"/menu", "/", "menu"},   {"a//b", "a//", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    enter(dir);
    write_file(dir.path + "vorpex.ini", "quit_program: "s + c.value + "\n");
    load_settings();
    EXPECT_EQ(c.dir, settings.quit_dir);
    EXPECT_EQ(c.file, settings.quit_file);
  }
}

TEST(ConfigFile, LanguageAndSkinNamesAreLookedUp) {
  struct Case {
    const char* input;
    // nullptr marks a name that is not found. This differs from a missing key: the last row has no
    // language line and gets english, while an unknown name gets whatever entry comes first.
    const char* language; // name of the chosen entry
    const char* skin;
  } cases[] = {
      {"language: deutsch\nskin: blue\n", "deutsch", "blue"},     {"language: francais\n", "francais", "default"},
      {"language: English\nskin: Blue\n", nullptr, "default"}, // names are case-sensitive
      {"language: klingon\nskin: missing\n", nullptr, "default"}, {"", "english", "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    enter(dir);
    install_languages(dir, {"deutsch", "english", "francais"});
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/blue");
    make_dir(dir.path + "skin/red");
    write_file(dir.path + "vorpex.ini", c.input);
    load_settings();
    // The test stops here if the list has another length, because the list is indexed next.
    ASSERT_EQ(3, language_count);
    if (c.language) {
      EXPECT_EQ(c.language, language_list[settings.language]);
    } else {
      // The index is checked rather than a name, so the test does not depend on the order in which
      // the folder is listed.
      EXPECT_EQ(0, settings.language); // an unknown name: the first listed
    }
    EXPECT_EQ(c.skin, skin_list[settings.skin]);
    // No skin folder is called "default" here, so that name can only be the built-in entry 0.
    if (std::string(c.skin) == "default") {
      EXPECT_EQ(0, settings.skin);
    }
  }
}

// A skin folder called "default" is listed after the built-in entry 0 and
// is the one chosen, from a file or on a first start.
TEST(ConfigFile, SkinFolderNamedDefaultWinsOverTheBuiltInOne) {
  const char* const inputs[] = {"skin: default\n", nullptr}; // nullptr: no file
  for (const char* input : inputs) {
    SCOPED_TRACE(input ? input : "no file");
    TempDir dir;
    enter(dir);
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/blue");
    make_dir(dir.path + "skin/default");
    if (input) write_file(dir.path + "vorpex.ini", input);
    load_settings();
    // The exact index is left open because blue may be listed before or after it; anything above 0
    // is a folder.
    EXPECT_LT(0, settings.skin);
    EXPECT_EQ("default", skin_list[settings.skin]);
  }
}

// The numbers, paths and buttons are set to values other than their defaults, so a key lost in the
// save or the load shows up as a difference.
TEST(ConfigFile, SavedFileIsReadBackUnchanged) {
  TempDir dir;
  std::string card = enter(dir);
  install_languages(dir, {"deutsch", "english"});
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/blue");
  make_dir(card + "games");
  load_settings();
  settings.speed = 133;
  settings.repetition_delay = 42;
  // Written without the closing slash on purpose: path_start must come back in this spelling,
  // while current_path gets the slash.
  settings.path_start = card + "games";
  // The file has no key of this name. The root is carried by the version line, where "/"
  // corresponds to nand_access and the card root to normal.
  settings.browse_root = "/";
  // 1.75 is exact both in binary and in the six decimals of the file, so it can be compared for
  // equality after the round trip.
  settings.gamma = 1.75f;
  settings.sort = size_descending;
  settings.column_2 = COLUMN_TIME;
  settings.folder_size = true;
  // The index is looked up by name because the position of deutsch depends on how the folder was
  // listed.
  for (uint8_t i = 0; i < language_count; i++)
    if (language_list[i] == "deutsch") settings.language = i;
  // Entry 0 is the built-in skin, so the single folder blue is entry 1.
  settings.skin = 1;
  settings.date_format = DAY_FIRST;
  settings.quit_dir = "/usr/local/";
  settings.quit_file = "menu";
  settings.button_navigate = BUTTON_B;
  settings.button_validate = BUTTON_A;
  settings.button_select_file = BUTTON_X;
  settings.button_change_tool = BUTTON_Y;
  settings.button_use_tool = BUTTON_X;
  // A copy is needed, as load_settings below overwrites the global.
  const Settings saved = settings;
  save_settings();
  load_settings();
  EXPECT_EQ(saved.speed, settings.speed);
  EXPECT_EQ(saved.repetition_delay, settings.repetition_delay);
  EXPECT_EQ(saved.path_start, settings.path_start);
  EXPECT_EQ(card + "games/", current_path);
  EXPECT_EQ(saved.browse_root, settings.browse_root);
  EXPECT_EQ(saved.gamma, settings.gamma);
  EXPECT_EQ(saved.sort, settings.sort);
  EXPECT_EQ(saved.column_2, settings.column_2);
  EXPECT_EQ(saved.folder_size, settings.folder_size);
  // Language and skin are compared by name, which is what the file stores; an index has a meaning
  // only together with its list.
  EXPECT_EQ("deutsch", language_list[settings.language]);
  EXPECT_EQ("blue", skin_list[settings.skin]);
  EXPECT_EQ(saved.date_format, settings.date_format);
  EXPECT_EQ(saved.quit_dir, settings.quit_dir);
  EXPECT_EQ(saved.quit_file, settings.quit_file);
  EXPECT_EQ(saved.button_navigate, settings.button_navigate);
  EXPECT_EQ(saved.button_validate, settings.button_validate);
  EXPECT_EQ(saved.button_select_file, settings.button_select_file);
  EXPECT_EQ(saved.button_change_tool, settings.button_change_tool);
  EXPECT_EQ(saved.button_use_tool, settings.button_use_tool);
}

TEST(ConfigFile, CurrentFolderIsSavedAsStartOnRequest) {
  TempDir dir;
  std::string card = enter(dir);
  load_settings();
  const std::string games = card + "games/";
  // The folder is not created: saving writes the path without needing it to exist. It is the next
  // load that would replace a missing folder by the card root.
  current_path = games;
  settings.save_current_as_start = 1;
  save_settings();
  EXPECT_EQ(with_line(default_ini(card, ""), "path_start: " + games), read_file(dir.path + "vorpex.ini"));
  // The request changes what is written, not the setting in memory. That is why the second save,
  // with the request withdrawn, writes the card root again.
  EXPECT_EQ(card, settings.path_start);
  settings.save_current_as_start = 0;
  save_settings();
  EXPECT_EQ(default_ini(card, ""), read_file(dir.path + "vorpex.ini"));
}

// The folder shown is saved as path_start only when the file can hold it as
// the one word of a line the reader takes whole; otherwise path_start keeps
// the value it has, and every other setting is saved and read back as it
// was.
TEST(ConfigFile, AStartFolderTheFileCannotHoldAsOneWordIsNotSaved) {
  TempDir dir;
  const std::string card = enter(dir);
  // "path_start: ", the word and the line's end in the 255 bytes read at a time.
  const std::string longest = card + std::string(242 - card.size() - 1, 'd') + "/";
  // The limit of 242 follows from the line: 12 bytes for "path_start: ", 242 for the word and 1
  // for the newline make 255. The row with a byte more has 243 and is refused.
  struct Case {
    const char* what;
    std::string folder;
    // When this is false the old path_start line must stay. The newline row shows why: written as
    // it is, its second half would be read as "speed: 200/" and change the speed from 133 to 200.
    bool saved;
  } table[] = {
      {"a plain folder", card + "games/", true},
      {"bytes above 0x7F", card + "\xc3\xa9t\xe9/", true},
      {"the longest line the reader takes", longest, true},
      {"a byte more", card + std::string(242 - card.size(), 'd') + "/", false},
      {"300 bytes", card + std::string(150, 'a') + "/" + std::string(300 - card.size() - 152, 'b') + "/", false},
      {"a blank", card + "My Games/", false},
      {"a newline and a setting", card + "x\nspeed: 200/", false},
      {"a tab", card + "a\tb/", false},
      {"a carriage return", card + "a\rb/", false},
      {"a control byte",
       card + "a\x01"
              "b/",
       false},
      {"a delete byte",
       card + "a\x7f"
              "b/",
       false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Guards the arithmetic above: the longest row, and no other, must have exactly 242 bytes, or
    // the limit would not be tested from both sides.
    ASSERT_EQ(c.folder == longest, c.folder.size() == 242) << c.folder.size();
    // Written afresh each round, since the directory is shared and the round before may have saved
    // another folder. Speed and sort differ from their defaults so that a lost setting is noticed.
    write_file(dir.path + "vorpex.ini", "path_start: " + card + "\nspeed: 133\nsort: 3\n");
    load_settings();
    const std::string kept = with_line(with_line(default_ini(card, ""), "speed: 133"), "sort: 3");
    // A saved folder has to exist for the second load, which would otherwise fall back to the card
    // root and hide that the line was written.
    if (c.saved) make_dir(c.folder);
    current_path = c.folder;
    settings.save_current_as_start = 1;
    save_settings();
    settings.save_current_as_start = 0;
    EXPECT_EQ(read_file(dir.path + "vorpex.ini"), c.saved ? with_line(kept, "path_start: " + c.folder) : kept);
    // The field keeps its value whether or not the folder was accepted for the file.
    EXPECT_EQ(settings.path_start, card);
    // The next start.
    load_settings();
    EXPECT_EQ(settings.speed, 133);
    EXPECT_EQ(settings.sort, 3);
    EXPECT_EQ(settings.path_start, c.saved ? c.folder : card);
    EXPECT_EQ(current_path, c.saved ? c.folder : card);
  }
}

// A folder in the file's place, or a card that is full when the lines are
// flushed (/dev/full takes the open but fails every write).
TEST(ConfigFile, UnwritableFileIsReportedAndChangesNothing) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "folder");
    TempDir dir;
    std::string card = enter(dir);
    if (full) {
      // The link puts the device at the file's own path, so opening works and the error comes only
      // when the buffered lines go out. A writer that checked just the open would report nothing.
      ASSERT_EQ(0, symlink("/dev/full", (dir.path + "vorpex.ini").c_str()));
    } else {
      make_dir(dir.path + "vorpex.ini");
    }
    testing::internal::CaptureStdout();
    // Loading finds no settings file it can use and tries to write the default one, which is why
    // the message appears before any save. The defaults still apply in memory.
    load_settings();
    EXPECT_EQ("impossible d'enregistrer vorpex.ini\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(66, settings.speed);
    EXPECT_EQ(card, settings.path_start);

    settings.speed = 150;
    settings.path_start = card + "elsewhere/";
    settings.save_current_as_start = 1;
    // GetCapturedStdout ends a capture, so the save needs one of its own; each failure must print
    // the line exactly once.
    testing::internal::CaptureStdout();
    save_settings();
    EXPECT_EQ("impossible d'enregistrer vorpex.ini\n", testing::internal::GetCapturedStdout());
    // A failed save must not roll back or reset what the user has changed in memory.
    EXPECT_EQ(150, settings.speed);
    EXPECT_EQ(card + "elsewhere/", settings.path_start);
    EXPECT_EQ(card, current_path);
  }
}

// All three readers of settings files take hostile input without harm: what
// they keep stays within the limits of the records. A line longer than 255
// bytes is read as several; one that goes on past the bound of the file is
// not read at all.
TEST(SettingsFiles, ReadersSurviveBadInput) {
  // The values index reader_names and first_line, so the three must keep the same order.
  enum Reader {
    ini,
    language,
    associations_file
  };
  // The trace prints the number, not the name: "input 3" is huge_line.
  enum Input {
    garbage,
    no_final_newline,
    long_line,
    huge_line,
    folder,
    endless_device
  };
  const char* const reader_names[] = {"vorpex.ini", "lng/english.lng", "vorpex.vqa"};
  // One good line for each reader. The checks below look for its value to tell whether the line
  // was taken or dropped.
  const char* const first_line[] = {"speed: 150", "12: Launch", "txt /p"};
  for (Reader r : {ini, language, associations_file}) {
    // Settings, messages and associations are global and outlive a round, so each reader also has
    // to drop what the round before left. huge_line comes right after long_line, which did load a
    // value; seeing none afterwards proves that nothing was carried over.
    for (Input in : {garbage, no_final_newline, long_line, huge_line, folder, endless_device}) {
      SCOPED_TRACE(std::string(reader_names[r]) + " input " + std::to_string(in));
      TempDir dir;
      std::string card = enter(dir);
      make_dir(dir.path + "lng");
      std::string file = dir.path + reader_names[r];
      std::string content;
      if (in == garbage) {
        // A fixed seed gives the same bytes on every run, so a failure can be repeated. The
        // product wraps at 32 bits, and the top byte is taken because the low bits of such a
        // generator repeat after short periods.
        uint32_t state = 12345;
        for (int i = 0; i < 200000; i++) {
          state = state * 1103515245u + 12345u;
          content += static_cast<char>(state >> 24);
          // A good line with odd text behind it is mixed in every 97 bytes, 2062 times in all, so
          // that the readers get past their first checks. The s suffix is needed for the zero
          // byte: as a plain literal the string would end before it.
          if (i % 97 == 0) content += "\0"s + first_line[r] + " 12: _:# sort: -9 gamma: nan \n";
        }
      } else if (in == no_final_newline) {
        content = "# comment\n"s + first_line[r];
      } else if (in == long_line) {
        // For vorpex.ini this makes 610 bytes, read as pieces of 255, 255 and 100. The first piece
        // still begins with "speed: 150", and the number ends at the first x.
        content = first_line[r] + std::string(600, 'x') + "\n";
      } else if (in == huge_line) {
        // Ten MiB without a newline form one line past the bound, so even its good beginning must
        // not be used.
        content = first_line[r] + std::string(10 * 1024 * 1024, 'x');
      }
      if (in == folder) {
        make_dir(file);
      } else if (in == endless_device) {
        // The device delivers zero bytes without end, so a reader that waits for the end of the
        // file would hang here.
        ASSERT_EQ(0, symlink("/dev/zero", file.c_str()));
      } else {
        write_file(file, content);
      }

      // Whatever a reader prints is part of the check: apart from the messages expected below, it
      // must stay silent.
      testing::internal::CaptureStdout();
      if (r == ini) load_settings();
      if (r == language) load_language("english");
      if (r == associations_file) load_associations();
      std::string printed = testing::internal::GetCapturedStdout();

      switch (r) {
      case ini:
        // The save at the first start: a folder, or a link to a device,
        // in the file's place takes no settings file, and stays.
        EXPECT_EQ(in == folder || in == endless_device ? "impossible d'enregistrer vorpex.ini\n" : "", printed);
        // These ranges must hold for every input, also for the garbage, where it is left open
        // which of the mixed-in lines is taken.
        EXPECT_GE(settings.speed, 66);
        EXPECT_LE(settings.speed, 200);
        EXPECT_GE(settings.repetition_delay, 1);
        EXPECT_LE(settings.repetition_delay, 100);
        EXPECT_GE(settings.gamma, 0.5f);
        EXPECT_LE(settings.gamma, 2.0f);
        EXPECT_LE(settings.sort, 4);
        EXPECT_LE(settings.column_2, 2);
        EXPECT_TRUE(settings.folder_size == 0 || settings.folder_size == 1);
        EXPECT_EQ('/', current_path.back());
        if (in == no_final_newline || in == long_line) {
          EXPECT_EQ(150, settings.speed);
        }
        // The line starts with "speed: 150", yet the default is expected, as the whole line is
        // dropped.
        if (in == huge_line) {
          EXPECT_EQ(66, settings.speed);
        }
        break;
      case language:
        EXPECT_EQ(in == folder || in == endless_device ? "erreur lng/english.lng inexistant !\n" : "", printed);
        // Every message number is asked for, including those the file did not set, so message()
        // must give a string for each of them, of at most 255 characters.
        for (int n = 0; n < MESSAGE_COUNT; n++) EXPECT_LT(strlen(message(static_cast<Message>(n))), 256u);
        if (in == no_final_newline) {
          EXPECT_STREQ("Launch", message(MSG_TOOL_LAUNCH));
        }
        if (in == long_line) {
          // Just the beginning is compared, because where the x's stop depends on the cut of the
          // long line.
          EXPECT_EQ(0, strncmp("Launchxxx", message(MSG_TOOL_LAUNCH), 9));
        }
        if (in == huge_line) {
          EXPECT_FALSE(message_is_set(MSG_TOOL_LAUNCH));
        }
        break;
      case associations_file:
        EXPECT_EQ("", printed);
        EXPECT_LE(associations.count, ASSOCIATION_CAPACITY);
        // An extension has at most three characters, whatever the file held.
        for (int i = 0; i < associations.count; i++) EXPECT_LE(strlen(associations.extension[i]), 3u);
        if (in == no_final_newline || in == long_line) {
          // Stops the test when there is no entry, before the first one is read.
          ASSERT_EQ(1, associations.count);
          EXPECT_STREQ("txt", associations.extension[0]);
        }
        if (in == huge_line || in == folder || in == endless_device) {
          EXPECT_EQ(0, associations.count);
        }
        break;
      }
    }
  }
}
