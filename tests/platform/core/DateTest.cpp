/*
 * Checks a calendar date held as a day number and its conversions to year, month and day, to
 * eight-character text, to formatted text and to the day count used in INI files. Impossible or
 * blank input gives the empty date instead of an error, and the empty date has its own fixed
 * output in these forms: eight blanks, INI day 0 and weekday 0.
 */
#include "platform/core/Date.h"

#include <gtest/gtest.h>

namespace kb::core {
namespace {

TEST(Date, CalendarRoundTrip) {
    // The range spans two full 400-year leap cycles. A step of 37 days is longer than a month, so
    // the samples drift through the days and months.
    for (int jd = Date::fromYmd(1600, 1, 1).julian(); jd < Date::fromYmd(2400, 1, 1).julian();
         jd += 37) {
        Date d = Date::fromJulian(jd);
        EXPECT_EQ(Date::fromYmd(d.year(), d.month(), d.day()), d);
        EXPECT_EQ(Date::fromDtos(d.dtos()), d);
    }
}

TEST(Date, InvalidDatesAreEmpty) {
    EXPECT_TRUE(Date::fromYmd(2026, 2, 29).empty());
    EXPECT_FALSE(Date::fromYmd(2024, 2, 29).empty());
    EXPECT_TRUE(Date::fromYmd(1900, 2, 29).empty());
    EXPECT_TRUE(Date::fromYmd(2026, 13, 1).empty());
    EXPECT_TRUE(Date::fromDtos("        ").empty());
    EXPECT_TRUE(Date::fromText("31/04/2026").empty());
    EXPECT_EQ(Date{}.dtos(), "        ");
}

TEST(Date, IniDayNumbers) {
    EXPECT_EQ(Date::fromIniDay(1), Date::fromYmd(1900, 1, 1));
    // Day 1 is 1 January 1900, and 100 years of 365 days plus 24 leap days make 36524 days, hence
    // number 36525. The year 1900 has no leap day in this count.
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).iniDay(), 36525);
    EXPECT_EQ(Date::fromYmd(2012, 5, 31).iniDay(), 41059);
    EXPECT_TRUE(Date::fromIniDay(0).empty());
    EXPECT_EQ(Date{}.iniDay(), 0);
}

TEST(Date, TextWithCenturyRule) {
    // Epoch 1936 (current year 2026 - 90): 35 -> 2035, 36 -> 1936, 99 -> 1999.
    EXPECT_EQ(Date::fromText("01/02/35", "DD/MM/YYYY", 1936), Date::fromYmd(2035, 2, 1));
    EXPECT_EQ(Date::fromText("01/02/36", "DD/MM/YYYY", 1936), Date::fromYmd(1936, 2, 1));
    // A four-digit year is taken as written even before the epoch, and single-digit days and
    // months are accepted.
    EXPECT_EQ(Date::fromText("1/2/1899", "DD/MM/YYYY", 1936), Date::fromYmd(1899, 2, 1));
    EXPECT_EQ(Date::fromText("21.12.2026", "DD.MM.YYYY", 1936), Date::fromYmd(2026, 12, 21));
    EXPECT_EQ(Date::fromText("2026-12-21", "YYYY-MM-DD", 1936), Date::fromYmd(2026, 12, 21));
    EXPECT_TRUE(Date::fromText("  /  /    ", "DD/MM/YYYY", 1936).empty());
    EXPECT_EQ(Date::fromYmd(2026, 3, 4).toText("DD/MM/YYYY"), "04/03/2026");
    EXPECT_EQ(Date::fromYmd(2026, 3, 4).toText("DD.MM.YY"), "04.03.26");
}

TEST(Date, DayOfWeek) {
    EXPECT_EQ(Date::fromYmd(2026, 12, 20).dow(), 1);  // a Sunday
    EXPECT_EQ(Date::fromYmd(2026, 12, 26).dow(), 7);
    EXPECT_EQ(Date{}.dow(), 0);
}

}  // namespace
}  // namespace kb::core
