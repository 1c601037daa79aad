#pragma once
// Values a program shows to the page it runs in, for scripts that watch it (the browser
// tests). Outside the browser there is no page and publishing does nothing.
#include <string>

namespace pg {

// Makes `json` (an object) the value of `window.pitgobbler.<name>`: a frozen copy, replaced
// by the next call; the page reads it and cannot change what the program sees.
void publishToPage(const char* name, const std::string& json);

}  // namespace pg
