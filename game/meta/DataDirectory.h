#pragma once
// The folder the program keeps its files in (saves, screenshots). The program sets it at
// start-up from its command line; until then it is empty, which means the working folder.
#include <string>

namespace game {

void setDataDirectory(std::string dir);
const std::string& dataDirectory();

}  // namespace game
