#pragma once

namespace kb::core::detail {
extern const char16_t kCp1252High[128];
extern const char16_t kCp850High[128];
extern const unsigned char kCp1252Upper[256];
extern const unsigned char kCp1252Lower[256];
// Characters outside CP1252 and their nearest CP1252 character (a letter without the diacritic
// CP1252 lacks, a letter without decomposition by its look, a dash or space by its kind),
// sorted by code point.
struct Nearest {
    char16_t from;
    char16_t to;
};
extern const Nearest kNearestCp1252[];
extern const int kNearestCp1252Count;
// A letter and a combining mark that CP1252 has as one letter, sorted by letter and mark.
struct Composed {
    char16_t letter;
    char16_t mark;
    char16_t to;
};
extern const Composed kCp1252Composed[];
extern const int kCp1252ComposedCount;
}  // namespace kb::core::detail
