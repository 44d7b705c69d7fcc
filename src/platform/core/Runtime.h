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
    // Where a table file named without a folder is opened and created (with a trailing
    // separator); empty: the working folder.
    std::string defaultFolder;
};

RuntimeSettings& runtime();

// A file name without any folder part, taken in the default folder; every other name as it is.
inline std::string inDefaultFolder(const std::string& path) {
    const std::string& folder = runtime().defaultFolder;
    if (folder.empty() || path.empty() || path.find_first_of("/\\") != std::string::npos)
        return path;
    return folder + path;
}

}  // namespace kb::core
