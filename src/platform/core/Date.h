#pragma once
// A calendar date as a day number (Julian day); 0 is the empty date.

#include <cstdint>
#include <string>
#include <string_view>

namespace kb::core {

class Date {
  public:
    Date() = default;
    static Date fromJulian(int32_t jd) {
        Date d;
        d.jd_ = jd;
        return d;
    }
    // An invalid combination gives the empty date.
    static Date fromYmd(int year, int month, int day);
    static Date today();
    // "YYYYMMDD" as DTOS gives it; blanks or an invalid date give the empty date.
    static Date fromDtos(std::string_view s);
    // Text in the runtime date format ("DD/MM/YYYY"); two-digit years follow the epoch rule.
    static Date fromText(std::string_view s);
    static Date fromText(std::string_view s, std::string_view format, int epoch);
    // INI day numbers: 1 = 1900-01-01, 0 = the empty date.
    static Date fromIniDay(int64_t n);

    bool empty() const { return jd_ == 0; }
    int32_t julian() const { return jd_; }
    int64_t iniDay() const;
    int year() const;
    int month() const;
    int day() const;
    int dow() const;  // 1 = Sunday ... 7 = Saturday; 0 for the empty date
    void ymd(int& y, int& m, int& d) const;

    std::string dtos() const;  // "YYYYMMDD", eight blanks when empty
    std::string toText()
        const;  // runtime date format; blanks in the shape of the format when empty
    std::string toText(std::string_view format) const;

    Date addDays(int64_t n) const {
        return empty() ? *this : fromJulian(static_cast<int32_t>(jd_ + n));
    }

    friend bool operator==(Date a, Date b) { return a.jd_ == b.jd_; }
    friend auto operator<=>(Date a, Date b) { return a.jd_ <=> b.jd_; }

  private:
    int32_t jd_ = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

}  // namespace kb::core
