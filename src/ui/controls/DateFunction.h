#pragma once
// The names of months and weekdays from the string table (the Italian texts when that module is
// in use), and the program-wide switch to four-digit years.

#include <string>

#include "platform/core/Date.h"

namespace kb::ui {

// The name of month 1 to 12; empty for any other number. The names are loaded once and kept
// (loaded again only when another text module has been put in place).
std::string n2cMonth(int month);
// The weekday name of the date, read from the string table at every call; empty for the empty
// date.
std::string langCDow(core::Date d);
// The edit picture of the runtime's date format: upper-cased, every D, M and Y a "9", the
// separators kept ("DD/MM/YYYY" gives "99/99/9999").
std::string getDatePicture();
// The first day of the date's month (the empty date stays empty).
core::Date bom(core::Date d);
// Switches the runtime date format to four-digit years ("DD/MM/YY" becomes "DD/MM/YYYY").
void setCenturyOn();

}  // namespace kb::ui
