// Where the user is browsing and what the selected tool holds.
#include "core/browsing.h"

#include "core/layout.h"
#include "platform/count_of.h"

std::string current_path = "/";
std::string start_dir;
BrowserView browser_view;
ToolState tool_state;

namespace {

// One row a tool, in the order of enum Tool and of the strip: its name,
// whether it needs an entry, whether it marks, the prompt of its second
// step, its cell.
const ToolRow tool_rows[] = {
    {MSG_TOOL_EXPLORE, true, false, PROMPT_NONE, 0},          // opens the entry, a file as a program
    {MSG_TOOL_LAUNCH, true, false, PROMPT_CHOOSE_PROGRAM, 1}, // a document, then the program to open it with
    {MSG_TOOL_RENAME, true, false, PROMPT_NONE, 2},           // asks for the new name
    {MSG_TOOL_CUT, true, true, PROMPT_GO_TO_TARGET, 3},       // records the entry, then moves it here
    {MSG_TOOL_COPY, true, false, PROMPT_GO_TO_TARGET, 4},     // records a file, then copies it here
    {MSG_TOOL_DELETE, true, true, PROMPT_NONE, 5},            // asks, then removes the entry
    {MSG_TOOL_NEW_FOLDER, false, false, PROMPT_NONE, 6},      // asks for a name in the folder shown
};
TABLE_HOLDS_ONE_ROW_EACH(tool_rows, TOOL_COUNT);
// Every tool has a cell of the strip's picture.
typedef char every_tool_has_a_strip_cell[TOOL_COUNT <= TOOL_STRIP_CELLS ? 1 : -1];

} // namespace

const ToolRow& tool_row(Tool tool) { return tool_rows[tool >= 0 && tool < TOOL_COUNT ? tool : TOOL_EXPLORE]; }

Message tool_message(Tool tool) { return tool >= 0 && tool < TOOL_COUNT ? tool_rows[tool].name : NO_MESSAGE; }

Tool next_tool(Tool tool) { return tool + 1 >= TOOL_COUNT ? TOOL_EXPLORE : static_cast<Tool>(tool + 1); }
