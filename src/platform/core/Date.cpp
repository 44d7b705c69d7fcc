/*
 * Converts between calendar dates and Julian day numbers, and reads and writes dates as text.
 * toJulian() and ymd() are the two directions of the same calendar arithmetic. Building from parts
 * or from text ends in fromYmd(), which answers an impossible combination with the empty date. Day
 * number 0 means empty, so it is tested before the arithmetic. The short forms of toText() and
 * fromText() take their format and epoch from the shared runtime settings.
 */
#include "platform/core/Date.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/core/Runtime.h"

namespace kb::core {

namespace {
// What toJulian(1900, 1, 1) gives; iniDay() and fromIniDay() count from it, with 1 for that day
// itself.
constexpr int64_t kJulian19000101 = 2415021;

int32_t toJulian(int y, int m, int d) {
    // Gregorian calendar to Julian day number (Fliegel and Van Flandern).
    int a = (14 - m) / 12;
    // The year is counted from March, so a leap day falls at its end: January and February (a = 1)
    // become months 10 and 11 of the year before. 1900-01-01 gives yy = 6699, mm = 10 and the
    // result 2415021.
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
}  // namespace

RuntimeSettings& runtime() {
    static RuntimeSettings settings;
    return settings;
}

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A month outside 1 to 12 gives 0, which also keeps the index inside the table.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Checked before converting, because toJulian() would silently turn 31 April into 1 May.
Date Date::fromYmd(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return Date{};
    return fromJulian(toJulian(y, m, d));
}

Date Date::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void Date::ymd(int& y, int& m, int& d) const {
    if (jd_ == 0) {
        y = m = d = 0;
        return;
    }
    // Undoes toJulian(): b is the century, dd the year in it, e the day in the March year, from 0.
    // 2415021 gives b = 66, dd = 99, e = 306, mm = 10, and so 1900-01-01.
    int64_t a = jd_ + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t dd = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * dd / 4;
    int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

int Date::year() const {
    int y, m, d;
    ymd(y, m, d);
    return y;
}
int Date::month() const {
    int y, m, d;
    ymd(y, m, d);
    return m;
}
int Date::day() const {
    int y, m, d;
    ymd(y, m, d);
    return d;
}
// 2415021 gives 2415022 % 7 = 1 and so 2, a Monday.
int Date::dow() const {
    return jd_ == 0 ? 0 : static_cast<int>((jd_ + 1) % 7) + 1;
}

int64_t Date::iniDay() const {
    return jd_ == 0 ? 0 : jd_ - kJulian19000101 + 1;
}

Date Date::fromIniDay(int64_t n) {
    if (n <= 0) return Date{};
    return fromJulian(static_cast<int32_t>(n + kJulian19000101 - 1));
}

std::string Date::dtos() const {
    if (jd_ == 0) return std::string(8, ' ');
    int y, m, d;
    ymd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// Only the first eight characters are read; a blank among them is no digit and gives the empty
// date.
Date Date::fromDtos(std::string_view s) {
    if (s.size() < 8) return Date{};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return Date{};
        v[i] = s[i] - '0';
    }
    return fromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

std::string Date::toText() const {
    return toText(runtime().dateFormat);
}

std::string Date::toText(std::string_view format) const {
    std::string out;
    int y = 0, m = 0, d = 0;
    if (jd_ != 0) ymd(y, m, d);
    for (size_t i = 0; i < format.size();) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
        size_t n = 1;
        while (i + n < format.size() &&
               std::toupper(static_cast<unsigned char>(format[i + n])) == c)
            ++n;
        if (c == 'D' || c == 'M' || c == 'Y') {
            int v = c == 'D' ? d : c == 'M' ? m : y;
            if (jd_ == 0) {
                out.append(n, ' ');
            } else {
                char buf[16];
                // A run shorter than four shows the year without its century: 2024 under "YY" is
                // "24".
                if (c == 'Y' && n < 4) v %= 100;
                std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(n), v);
                std::string t = buf;
                out += t.substr(t.size() > n ? t.size() - n : 0);
            }
        } else {
            out.append(format.substr(i, n));
        }
        i += n;
    }
    return out;
}

Date Date::fromText(std::string_view s) {
    return fromText(s, runtime().dateFormat, runtime().epoch);
}

Date Date::fromText(std::string_view s, std::string_view format, int epoch) {
    // The numbers of the text are taken in the order in which D, M and Y stand in the format.
    char order[3];
    int nOrder = 0;
    for (size_t i = 0; i < format.size() && nOrder < 3; ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
        if ((c == 'D' || c == 'M' || c == 'Y') && (nOrder == 0 || order[nOrder - 1] != c))
            order[nOrder++] = c;
    }
    // The separators are not compared, so "1.2.2024" is read under "DD/MM/YYYY" too.
    if (nOrder != 3) return Date{};
    int vals[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int k = 0;
    size_t i = 0;
    while (i < s.size() && k < 3) {
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        if (i >= s.size()) break;
        int v = 0, len = 0;
        // Nine digits fit an int; a longer run continues as the next number.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && len < 9) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++len;
        }
        vals[k] = v;
        lens[k] = len;
        ++k;
    }
    if (k < 3) return Date{};
    int y = 0, m = 0, d = 0;
    for (int j = 0; j < 3; ++j) {
        if (order[j] == 'D')
            d = vals[j];
        else if (order[j] == 'M')
            m = vals[j];
        else {
            y = vals[j];
            // The count of digits decides, not the value: "24" gets a century, "0024" stays the
            // year 24.
            if (lens[j] <= 2) {
                // Two-digit years fall into the hundred years that begin at the epoch.
                int base = epoch - epoch % 100;
                // With epoch 1950 the base is 1900: 50 gives 1950, while 49 gives 1949, lies below
                // the epoch and becomes 2049.
                y += base;
                if (y < epoch) y += 100;
            }
        }
    }
    return fromYmd(y, m, d);
}

}  // namespace kb::core
