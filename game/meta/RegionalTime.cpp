/*
 * Turns a broken-down local time into text in two steps: patternFor reduces a locale name to a
 * listed region and yields its pattern, then formatDateTime walks that pattern one run of equal
 * letters at a time. userLocaleName supplies a name from the environment. An unmatched name ends
 * at the neutral pattern, so there is no error to handle.
 */
#include "game/meta/RegionalTime.h"

#include <cstdlib>
#include <string_view>

namespace game {

namespace {

struct Region {
    std::string_view name;
    std::string_view pattern;
};

// The regions' short date and long time, as their settings give them.
constexpr Region regions[] = {
    {"en_US", "M/d/yyyy h:mm:ss tt"}, {"en_GB", "dd/MM/yyyy HH:mm:ss"},
    {"de_DE", "dd.MM.yyyy HH:mm:ss"}, {"fr_FR", "dd/MM/yyyy HH:mm:ss"},
    {"es_ES", "dd/MM/yyyy H:mm:ss"},  {"it_IT", "dd/MM/yyyy HH:mm:ss"},
    {"pt_BR", "dd/MM/yyyy HH:mm:ss"}, {"nl_NL", "d-M-yyyy HH:mm:ss"},
    {"ru_RU", "dd.MM.yyyy H:mm:ss"},  {"ja_JP", "yyyy/MM/dd H:mm:ss"},
    {"zh_CN", "yyyy/M/d H:mm:ss"},
};
constexpr std::string_view neutralPattern = "MM/dd/yyyy HH:mm:ss";

// The name is taken by value because it is edited here; the returned view points at a string
// literal and outlives it.
std::string_view patternFor(std::string name) {
    // "en_US.UTF-8", "en_US@euro", "en-US" all name en_US.
    if (auto cut = name.find_first_of(".@"); cut != std::string::npos) name.resize(cut);
    for (char& c : name)
        if (c == '-') c = '_';
    for (const Region& r : regions)
        if (r.name == name) return r.pattern;
    // A language alone, or with a region not listed: its first listed region.
    const std::string lang = name.substr(0, name.find('_'));
    // "de_AT" matches no row, is cut to "de" and takes the de_DE pattern. An empty or one-letter
    // name such as "C" goes straight to the neutral form.
    if (lang.size() >= 2)
        for (const Region& r : regions)
            if (r.name.substr(0, r.name.find('_')) == lang) return r.pattern;
    return neutralPattern;
}

void appendNumber(std::string& out, int v, int minDigits) {
    std::string s = std::to_string(v);
    // The test also keeps the unsigned subtraction from wrapping when the number is already longer
    // than minDigits.
    if (static_cast<int>(s.size()) < minDigits) out.append(minDigits - s.size(), '0');
    out += s;
}

}  // namespace

std::string formatDateTime(const std::tm& t, const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        // For hour 9, "H" writes 9 and "HH" writes 09.
        const int width = run >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                // The year pads to the run's own length and is never shortened: "yy" still writes
                // 2023.
                appendNumber(out, t.tm_year + 1900, static_cast<int>(run));
                break;
            case 'M':
                appendNumber(out, t.tm_mon + 1, width);
                break;
            case 'd':
                appendNumber(out, t.tm_mday, width);
                break;
            case 'H':
                appendNumber(out, t.tm_hour, width);
                break;
            case 'h':
                // Hours 0 and 12 both leave remainder 0 and show as 12; 15 shows as 3.
                appendNumber(out, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, width);
                break;
            case 'm':
                appendNumber(out, t.tm_min, width);
                break;
            case 's':
                appendNumber(out, t.tm_sec, width);
                break;
            case 't':
                out += t.tm_hour < 12 ? "AM" : "PM";
                break;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

std::string regionalDateTime(const std::tm& local, const std::string& localeName) {
    return formatDateTime(local, std::string(patternFor(localeName)));
}

std::string userLocaleName() {
    // A variable set to an empty string counts as unset, and the search moves on.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "";
}

}  // namespace game
