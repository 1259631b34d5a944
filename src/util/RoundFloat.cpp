#include "util/RoundFloat.h"

#include <charconv>
#include <cmath>
#include <string>

// The decimal text of the value is rounded, not its binary approximation, so
// 12.345 gives 12.35 as a person expects (in binary it is 12.3449999...).
// to_chars/from_chars never consult the locale.
double RoundFloat(int digits, double value)
{
    if (!std::isfinite(value) || digits < 0 || digits > 17)
        return value;
    char buf[64];
    // 18 significant digits: d.ddddddddddddddddde+xx
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    const int exp10 = std::stoi(text.substr(ePos + 1));
    std::string mant;
    for (size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            mant += text[i];
    // mant's first exp10+1 digits are the integer part.
    const int keep = exp10 + 1 + digits;
    if (keep >= static_cast<int>(mant.size()))
        return value;
    std::string rounded;
    if (keep < 0) {
        rounded = "0";
    } else {
        std::string kept = mant.substr(0, keep);
        if (mant[keep] >= '5') {
            int i = static_cast<int>(kept.size()) - 1;
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i < 0)
                kept.insert(kept.begin(), '1');
            else
                ++kept[i];
        }
        rounded = kept.empty() ? "0" : kept;
    }
    // rounded is an integer string in units of 10^-digits.
    std::string out = rounded + "e-" + std::to_string(digits);
    double r = 0;
    std::from_chars(out.data(), out.data() + out.size(), r);
    return value < 0 ? -r : r;
}
