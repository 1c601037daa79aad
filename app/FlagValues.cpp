/*
 * Turns the text of flags into checked values. Each number parser lets the library convert as much
 * as it can, then refuses the result unless the conversion succeeded, used up the last character
 * and landed inside min..max, both ends included. The size parser cuts its text in two and sends
 * each half through the whole-number parser, so both sides obey the same rules. A refusal is an
 * empty optional, and no state is kept between calls.
 */
#include "app/FlagValues.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace app {

std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max) {
    long long v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    // The test on end catches trailing text: "12px" converts to 12 but stops at the p, so it is
    // refused. Overflow arrives through ec.
    if (text.empty() || ec != std::errc() || end != last || v < min || v > max) return std::nullopt;
    return v;
}

namespace {
// std::from_chars for a decimal in the general format, which the browser toolchain's C++
// library lacks: strtod, with what from_chars does not take (leading space or plus sign,
// hexadecimal) refused first.
[[maybe_unused]] std::from_chars_result decimalFromChars(const char* first, const char* last,
                                                         double& v) {
    const std::string_view text(first, static_cast<std::size_t>(last - first));
    if (text.empty() || text.front() == '+' ||
        std::isspace(static_cast<unsigned char>(text.front())) ||
        text.find_first_of("xXpP") != std::string_view::npos)
        return {first, std::errc::invalid_argument};
    // strtod reads up to a terminating zero, which a string_view need not have, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - copy.c_str()), std::errc::result_out_of_range};
    v = parsed;
    // The end is carried back as an offset into the caller's buffer, because parseDecimal compares
    // it with its own last pointer.
    return {first + (end - copy.c_str()), std::errc()};
}
}  // namespace

std::optional<double> parseDecimal(std::string_view text, double min, double max) {
    double v = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
#ifdef __EMSCRIPTEN__
    auto [end, ec] = decimalFromChars(first, last, v);
#else
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
#endif
    // Both conversions accept "inf" and "nan" as text, so finiteness needs its own test.
    if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v) || !(v >= min) ||
        !(v <= max))
        return std::nullopt;
    return v;
}

std::optional<Size> parseSize(std::string_view text, int min, int max) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto w = parseWholeNumber(text.substr(0, x), min, max);
    // Only the first separator splits: "1x2x3" leaves "2x3" here, which stops at its x and is
    // refused.
    auto h = parseWholeNumber(text.substr(x + 1), min, max);
    if (!w || !h) return std::nullopt;
    // The casts lose nothing, since both values already lie between two ints.
    return Size{static_cast<int>(*w), static_cast<int>(*h)};
}

std::string shownValue(std::string_view text) {
    constexpr std::size_t kLongest = 24;
    if (text.size() <= kLongest) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kLongest)) + "...' (" + std::to_string(text.size()) +
           " characters)";
}

}  // namespace app
