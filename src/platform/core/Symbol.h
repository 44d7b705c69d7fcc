#pragma once
// A case-insensitive name, kept upper-case: method names, class names, field names, keys.

#include <functional>
#include <string>
#include <string_view>

namespace kb::core {

// ASCII upper-casing: names are ASCII in every table, class and INI key the program uses.
std::string asciiUpper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

class Symbol {
  public:
    Symbol() = default;
    Symbol(std::string_view name) : name_(asciiUpper(name)) {}    // NOLINT: implicit by design
    Symbol(const char* name) : name_(asciiUpper(name)) {}         // NOLINT
    Symbol(const std::string& name) : name_(asciiUpper(name)) {}  // NOLINT

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }

    friend bool operator==(const Symbol& a, const Symbol& b) { return a.name_ == b.name_; }
    friend bool operator<(const Symbol& a, const Symbol& b) { return a.name_ < b.name_; }

  private:
    std::string name_;
};

}  // namespace kb::core

template <>
struct std::hash<kb::core::Symbol> {
    size_t operator()(const kb::core::Symbol& s) const noexcept {
        return std::hash<std::string>{}(s.name());
    }
};
