#include "app/FlagValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max) {
    long long v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    if (text.empty() || ec != std::errc() || end != last || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(std::string_view text, double min, double max) {
    double v = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v) || !(v >= min) ||
        !(v <= max))
        return std::nullopt;
    return v;
}

std::optional<Size> parseSize(std::string_view text, int min, int max) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto w = parseWholeNumber(text.substr(0, x), min, max);
    auto h = parseWholeNumber(text.substr(x + 1), min, max);
    if (!w || !h) return std::nullopt;
    return Size{static_cast<int>(*w), static_cast<int>(*h)};
}

std::string shownValue(std::string_view text) {
    constexpr std::size_t kLongest = 24;
    if (text.size() <= kLongest) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kLongest)) + "...' (" + std::to_string(text.size()) +
           " characters)";
}

}  // namespace app
