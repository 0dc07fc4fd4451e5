// The contact sheet of vorpex-replay: the run folder a sheet plays in,
// the play of its script in a child process on a copy of the card, and the
// grid of the screenshots it took. The contrast (contrast_play.h) plays the
// same way, with a Sheet of its own for every render.
#pragma once

#include <string>
#include <vector>

struct Sheet {
  std::string font;       // for the contrast: the font picture the skin is played with
  std::string background; // and its background picture, likewise
  std::string out;        // the PNG to write (absolute)
  std::string skin;       // "" plays the default one
  std::string language;   // likewise
  std::string script;     // "" for the built-in tour
  std::string folder;     // the scratch run folder
  std::string card;       // where the play's copy of the card is made ("" in the run folder)
};

// The exit status of a sheet or a contrast whose card is not the demo card
// as it was laid out.
const int CARD_NOT_AS_MADE = 3;

// The path from the root: as given when it begins with "/", else from
// the current folder.
std::string absolute(const std::string& path);

// A name for mkdtemp in the folder of temporary files: $TMPDIR, else /tmp.
std::vector<char> temporary_name(const char* prefix);

// Removes the run folder and what the play left in it: the screenshots,
// the card's copy, the links to the current folder's files.
void remove_run_folder(const Sheet& sheet);

// The screenshots in the order the script took them (their names begin
// with a number).
std::vector<std::string> shots_of(const Sheet& sheet);

// "07-copy-dialog.png" is shown as "copy dialog".
std::string caption_of(const std::string& file);

// Whether the skin and the language exist here and can be chosen; prints
// why not. The program given a name it cannot find or read back whole
// would show the default skin or no language, and the sheet measure them.
bool skin_and_language_here(const Sheet& sheet);

// Makes the run folder and plays the script there in a child process (the
// program ends its process when the script ends); 0 when it played to its
// end, with the screenshots in the run folder's shots/; CARD_NOT_AS_MADE
// when the sheet's own walk cannot play on the card.
int play_sheet_script(Sheet* sheet);

// The sheet: plays the script (play_sheet_script), then this process lays
// out the screenshots of the script played in sheet->out; returns the
// exit status.
int make_sheet(Sheet* sheet);
