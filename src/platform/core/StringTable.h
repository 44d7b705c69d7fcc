#pragma once
// The string table: every text a user sees is looked up by its id, with the German text of the
// code as the fallback.
//
// Two module slots. The library slot serves the general library's ids (5001-5761), the program
// slot every other id (the program's own texts, 1001-1849). Only the low 16 bits of an id count.
// A slot holds the compiled-in German table ("the program itself"), a module loaded from a
// file (the Italian texts), or nothing; an empty slot, or a module without the id, gives the
// default text. Both slots start with the German table.
//
// Module files have the format described at the top of resources/strings/German.txt:
// UTF-8 lines "<id>=<text>" with the escapes \r \n \t \\ and ";" comment lines.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Value.h"

namespace kb::core {

class StringModule {
  public:
    // Parses the line format. Lines that are no entry are skipped and described in problems
    // (when given), with their line number.
    static std::shared_ptr<const StringModule> parse(std::string_view text,
                                                     std::vector<std::string>* problems = nullptr);

    // The text of the id (low 16 bits), or null.
    const std::string* find(int id) const;
    size_t size() const { return texts_.size(); }

  private:
    std::unordered_map<uint16_t, std::string> texts_;
};

// The compiled-in German table.
const std::shared_ptr<const StringModule>& germanModule();

class StringTable {
  public:
    // Which slot an id belongs to.
    static bool isLibraryId(int id);

    std::string text(int id, std::string_view defaultText) const;

    const std::shared_ptr<const StringModule>& libraryModule() const { return library_; }
    const std::shared_ptr<const StringModule>& programModule() const { return program_; }
    void setLibraryModule(std::shared_ptr<const StringModule> m) { library_ = std::move(m); }
    void setProgramModule(std::shared_ptr<const StringModule> m) { program_ = std::move(m); }

  private:
    std::shared_ptr<const StringModule> library_ = germanModule();
    std::shared_ptr<const StringModule> program_ = germanModule();
};

// The one accessor of the process-wide table.
StringTable& stringTable();

// The text of the id from its module; defaultText when the slot is empty or lacks the id.
std::string resString(int id, std::string_view defaultText);

// Module files are read through the guarded file layer (os::loadLibraryModule,
// os::loadProgramModule in platform/os/StringModules.h): core lies below it.
// Empties the library slot unless it holds the German table itself.
void unloadLibraryModule();
// Puts the German table back into the program slot.
void unloadProgramModule();

// The library's start procedure: stores BALLOONS = TRUE in the global registry and sets the
// library slot to the German table. (The control brushes belong to the GUI layer.)
void startQLib();

// Fills the placeholders "%1", "%2", ... with the values, the highest number first, so that
// "%1" never matches the start of "%12". Every occurrence of a placeholder is replaced.
// Strings are taken as they are; numbers as bF() gives them (no width, no decimals), trimmed;
// logicals ".t." / ".f."; anything else its general text form (Value::toText()). A placeholder
// without a value stays; a value without a placeholder is dropped. With no values the text is
// returned unchanged.
std::string parmSubst(std::string_view text, Args values);
inline std::string parmSubst() {
    return std::string();
}
namespace detail {
template <class T>
Value parmValue(const T& v) {
    // An array of values would decay to a pointer and arrive as a logical: pass Args instead.
    static_assert(!std::is_array_v<T> || std::is_same_v<std::remove_extent_t<T>, char>);
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        return Value(static_cast<int64_t>(v));
    else
        return Value(v);
}
}  // namespace detail
template <class... V>
std::string parmSubst(std::string_view text, const V&... values) {
    const Value all[] = {Value(), detail::parmValue(values)...};
    return parmSubst(text, Args(all + 1, sizeof...(V)));
}

}  // namespace kb::core
