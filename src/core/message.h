// The names of the messages, by the number a language file gives each: the
// notice slot of every frame loop holds one, and the message table
// (settings/language.h) gives their texts.
#pragma once

// The messages, by the number a language file gives each ("n: text"); the
// English file is the reference for their words.
enum Message {
  MSG_FOLDER = 0,            // 0 Folder
  MSG_FILES,                 // 1 files
  MSG_FOLDERS,               // 2 folders
  MSG_SIZE,                  // 3 Size
  MSG_DATE,                  // 4 Date
  MSG_TIME,                  // 5 Time
  MSG_DAY_FIRST,             // 6 dd-mm-yyyy
  MSG_MONTH_FIRST,           // 7 mm-dd-yyyy
  MSG_QUIT_QUESTION,         // 8 Quit Vorpex?
  MSG_YES,                   // 9 Yes
  MSG_NO,                    // 10 No
  MSG_TOOL_EXPLORE,          // 11 Explore
  MSG_TOOL_LAUNCH,           // 12 Launch
  MSG_TOOL_RENAME,           // 13 Rename
  MSG_TOOL_CUT,              // 14 Cut/Move
  MSG_TOOL_COPY,             // 15 Copy
  MSG_TOOL_DELETE,           // 16 Delete
  MSG_TOOL_NEW_FOLDER,       // 17 New folder
  MSG_UNUSED_18,             // 18 (not used: no screen shows it)
  MSG_IN_FOLDER,             // 19 in folder
  MSG_DELETE_FILE_FAILED,    // 20 The file could not be deleted.
  MSG_DELETE_FOLDER_FAILED,  // 21 The folder could not be deleted (not empty?).
  MSG_SETTINGS,              // 22 Settings
  MSG_CPU_CLOCK_MHZ,         // 23 CPU clock (MHz):
  MSG_REPEAT_DELAY,          // 24 Key repeat delay:
  MSG_GAMMA,                 // 25 Panel gamma:
  MSG_SORT_NONE,             // 26 Sort: none (disk order)
  MSG_SORT_NAME_UP,          // 27 Sort: name A-Z, folders first
  MSG_SORT_SIZE_UP,          // 28 Sort: smallest first, folders first
  MSG_SORT_NAME_DOWN,        // 29 Sort: name Z-A, files first
  MSG_SORT_SIZE_DOWN,        // 30 Sort: largest first, files first
  MSG_SECOND_COLUMN,         // 31 Second column:
  MSG_KEEP_START_FOLDER,     // 32 Keep start folder
  MSG_START_HERE,            // 33 Start here next time
  MSG_LANGUAGE,              // 34 Language:
  MSG_SKIN,                  // 35 Skin:
  MSG_DATE_FORMAT,           // 36 Date format:
  MSG_SAVE_AND_RESTART,      // 37 Save and restart
  MSG_SAVE_AND_RETURN,       // 38 Save and return
  MSG_RETURN_WITHOUT_SAVING, // 39 Return without saving
  MSG_TO_FOLDER,             // 40 to folder
  MSG_COPY_FAILED,           // 41 The copy failed.
  MSG_NEW_FOLDER_FAILED,     // 42 The folder could not be created.
  MSG_MOVE_FAILED,           // 43 The move failed.
  MSG_CONFIRM_HINT,          // 44 Confirm
  MSG_RUN_PROGRAM,           // 45 Run program
  MSG_CPU_CLOCK,             // 46 CPU clock:
  MSG_START_FAILED,          // 47 The program could not be started.
  MSG_CLOCK,                 // 48 Clock
  MSG_WITH_PROGRAM,          // 49 with the program
  MSG_NEW_NAME,              // 50 New name:
  MSG_RENAME_FAILED,         // 51 The rename failed.
  MSG_NAME_EMPTY,            // 52 The name is empty.
  MSG_NAME_UNCHANGED,        // 53 The new name is the same as the old one.
  MSG_KEY_ADD,               // 54 Add
  MSG_KEY_DEL,               // 55 Del
  MSG_OK,                    // 56 OK
  MSG_COMMAND,               // 57 Command:
  MSG_REPLACE,               // 58 Replace
  MSG_ALREADY_EXISTS,        // 59 which already exists?
  MSG_KEEP_IT,               // 60 No, keep it
  MSG_REPLACE_IT,            // 61 Yes, replace it
  MSG_UNUSED_62,             // 62 (not used: no screen shows it)
  MSG_CREATE_IN,             // 63 Create in
  MSG_NAME,                  // 64 Name:
  MSG_FOLDER_EXISTS,         // 65 A folder with this name already exists.
  MSG_NO_ROOM,               // 66 Not enough free space on the card.
  MSG_PASTE_ELSEWHERE,       // 67 Go to another folder to paste.
  MSG_GO_TO_TARGET,          // 68 Go to the target folder, then press
  MSG_CHOOSE_PROGRAM,        // 69 Now choose the program and press
  MSG_INTO_ITSELF,           // 70 A folder cannot be moved into itself.
  MESSAGE_COUNT,             // 71
  NO_MESSAGE = -1            // no message at all: no notice shown
};
