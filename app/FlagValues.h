#pragma once
// The values of the command line's flags, read whole: the text of a number inside its range,
// or nothing. No value wraps, rounds or saturates into the range, and an empty value is no
// value.
#include <optional>
#include <string>
#include <string_view>

namespace app {

// A whole number in decimal digits (an optional leading '-'), min..max.
std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max);

// A decimal number (digits, point, exponent), min..max; never NaN or infinite.
std::optional<double> parseDecimal(std::string_view text, double min, double max);

struct Size {
    int width = 0, height = 0;
};
// "WxH" (or "WXH"), each side min..max.
std::optional<Size> parseSize(std::string_view text, int min, int max);

// The value as a message quotes it: short, whatever was typed.
std::string shownValue(std::string_view text);

}  // namespace app
