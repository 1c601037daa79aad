#pragma once
// The local date and time in the general text form of a region's settings: its short date
// followed by its long time, as a device shows them ("12/18/2023 9:42:05 AM" in the United
// States). Regions are named like locales ("en_US", "de_DE.UTF-8"); a language alone picks
// its main region, and an unknown or neutral locale ("C", "POSIX", "") uses the neutral
// form "MM/dd/yyyy HH:mm:ss".
#include <ctime>
#include <string>

namespace game {

std::string regionalDateTime(const std::tm& local, const std::string& localeName);

// Formats with a pattern of the usual date and time letters: yyyy, M, MM, d, dd, h, hh, H,
// HH, mm, ss, tt (AM / PM). Any other character stands for itself.
std::string formatDateTime(const std::tm& local, const std::string& pattern);

// The user's locale for dates and times: LC_ALL, else LC_TIME, else LANG; "" when unset.
std::string userLocaleName();

}  // namespace game
