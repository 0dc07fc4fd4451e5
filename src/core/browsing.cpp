// Where the user is browsing and what the selected tool holds.
#include "core/browsing.h"

std::string current_path = "/";
std::string start_dir;
BrowserView browser_view;
ToolState tool_state;
