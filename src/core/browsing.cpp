// Where the user is browsing and what the selected tool holds.
#include "core/browsing.h"

std::string current_path = "/";
std::string start_dir;
BrowserView browser_view;
ToolState tool_state;

namespace {

const Message tool_messages[TOOL_COUNT] = {MSG_TOOL_EXPLORE, MSG_TOOL_LAUNCH, MSG_TOOL_RENAME,    MSG_TOOL_CUT,
                                           MSG_TOOL_COPY,    MSG_TOOL_DELETE, MSG_TOOL_NEW_FOLDER};

} // namespace

Message tool_message(Tool tool) { return tool >= 0 && tool < TOOL_COUNT ? tool_messages[tool] : NO_MESSAGE; }

Tool next_tool(Tool tool) { return tool + 1 >= TOOL_COUNT ? TOOL_EXPLORE : static_cast<Tool>(tool + 1); }
