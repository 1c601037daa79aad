#pragma once
// The folder the program keeps its files in (saves, screenshots). The program sets it at
// start-up from its command line; empty means there is none (a session that saves
// nothing), and files that would go there are not written.
#include <string>

namespace game {

void setDataDirectory(std::string dir);
const std::string& dataDirectory();

}  // namespace game
