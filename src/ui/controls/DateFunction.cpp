/*
 * Turns dates into text and prepares the date format that the whole program shares. Month and
 * weekday names come from the string table through two tables of ids, each id paired with its
 * German text. The picture and century functions both read the runtime's date format, but only
 * setCenturyOn changes it, so a picture taken before that call still has the short year.
 */
#include "ui/controls/DateFunction.h"

#include <array>
#include <cctype>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/core/StringTable.h"

namespace kb::ui {

namespace {
struct MonthText {
    int id;
    const char* german;
};
// The position gives the month, January at index 0; the ids follow no calendar order, so rows must
// not be sorted by id.
constexpr std::array<MonthText, 12> kMonths{{{5526, "Januar"},
                                             {5525, "Februar"},
                                             {5529, "März"},
                                             {5522, "April"},
                                             {5530, "Mai"},
                                             {5528, "Juni"},
                                             {5527, "Juli"},
                                             {5523, "August"},
                                             {5533, "September"},
                                             {5532, "Oktober"},
                                             {5531, "November"},
                                             {5524, "Dezember"}}};
// Sunday first, as DOW counts.
constexpr std::array<MonthText, 7> kWeekdays{{{5257, "Sonntag"},
                                              {5211, "Montag"},
                                              {5084, "Dienstag"},
                                              {5210, "Mittwoch"},
                                              {5087, "Donnerstag"},
                                              {5157, "Freitag"},
                                              {5243, "Samstag"}}};
}  // namespace

std::string n2cMonth(int month) {
    if (month < 1 || month > 12) return {};
    static std::array<std::string, 12> names;
    static const core::StringModule* loadedFrom = nullptr;
    static bool loaded = false;
    const core::StringModule* module = core::stringTable().libraryModule().get();
    // The flag is needed besides the pointer: with no module in place both pointers are null on
    // the first call, and the names would stay empty.
    if (!loaded || module != loadedFrom) {
        for (size_t i = 0; i < kMonths.size(); ++i)
            names[i] = core::resString(kMonths[i].id, kMonths[i].german);
        loadedFrom = module;
        loaded = true;
    }
    return names[static_cast<size_t>(month - 1)];
}

std::string langCDow(core::Date d) {
    if (d.empty()) return {};
    // dow() counts from 1 for Sunday, so a Monday, 2, reads index 1.
    const MonthText& t = kWeekdays[static_cast<size_t>(d.dow() - 1)];
    return core::resString(t.id, t.german);
}

void setCenturyOn() {
    std::string& f = core::runtime().dateFormat;
    // The long form has to be ruled out first, because "YY" is also found inside "YYYY" and a
    // second call would make six Y's of it.
    if (f.find("YYYY") != std::string::npos) return;
    size_t at = f.find("YY");
    if (at != std::string::npos) f.replace(at, 2, "YYYY");
}

std::string getDatePicture() {
    std::string picture = core::runtime().dateFormat;
    for (char& c : picture) {
        // toupper needs a value in the unsigned char range; a plain char above 127 may be
        // negative.
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        c = (u == 'D' || u == 'M' || u == 'Y') ? '9' : c;
    }
    return picture;
}

core::Date bom(core::Date d) {
    return d.empty() ? d : core::Date::fromYmd(d.year(), d.month(), 1);
}

}  // namespace kb::ui
