#pragma once
// The process-wide runtime conventions that start-up sets once: date format, century epoch,
// number separators, and whether deleted records are hidden. Read everywhere, written by
// start-up (and by tests that need another convention).

#include <string>

namespace kb::core {

struct RuntimeSettings {
    std::string dateFormat = "DD/MM/YYYY";  // letters D, M, Y; "YY" means no century
    int epoch = 1900;                       // two-digit years fall into [epoch, epoch + 99]
    char decimalSep = ',';
    char thousandsSep = '.';
    bool deletedHidden = true;
    bool exact = false;  // string comparison with "=" uses the prefix rule unless set
    int defaultDecimals = 2;
};

RuntimeSettings& runtime();

}  // namespace kb::core
