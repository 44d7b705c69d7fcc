#pragma once
// Typed access to one INI file: texts, integers, logicals and dates, getters that store their
// default, whole sections, deletion. Nothing is cached: every call reads or writes the file, so a
// value another workstation wrote is seen by the next read.
//
// Encodings: integers as decimal text, logicals "1"/"0", dates as day numbers (1 = 1900-01-01,
// 0 = the empty date).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace kb::files {

// Day numbers of the INI files: 1 = 1900-01-01.
core::Date iToD(int64_t dayNumber);
int64_t dToI(core::Date date);

class IniFileSpec : public core::Object {
    KB_OBJECT(IniFileSpec)
  public:
    // A bare file name is bound to the current folder at the moment of creation.
    explicit IniFileSpec(const std::string& fileName);

    const std::string& fullPath() const { return fullPath_; }

    // Creates the file empty (an existing one is emptied); not for WIN.INI.
    IniFileSpec& create();

    // An omitted default reads a missing key as the empty text.
    virtual std::string getString(const std::string& section, const std::string& key,
                                  const core::Value& def = {});
    std::string getStringUpper(const std::string& section, const std::string& key,
                               const core::Value& def = {});
    virtual int64_t getInt(const std::string& section, const std::string& key,
                           const core::Value& def = {});
    bool getLogic(const std::string& section, const std::string& key, const core::Value& def = {});
    core::Date getDate(const std::string& section, const std::string& key,
                       const core::Value& def = {});

    std::string getStringCheck(const std::string& section, const std::string& key,
                               const std::string& def);
    int64_t getIntCheck(const std::string& section, const std::string& key, int64_t def);
    bool getLogicCheck(const std::string& section, const std::string& key, bool def);
    core::Date getDateCheck(const std::string& section, const std::string& key,
                            const core::Value& def);

    virtual std::vector<std::pair<std::string, std::string>> getSection(const std::string& section);
    std::vector<std::string> getSectionNames();

    virtual IniFileSpec& writeString(const std::string& section, const std::string& key,
                                     const std::string& value);
    virtual IniFileSpec& writeInt(const std::string& section, const std::string& key,
                                  int64_t value);
    // Several keys of one section in one rewrite of the file.
    IniFileSpec& writeStrings(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& entries);
    IniFileSpec& writeLogic(const std::string& section, const std::string& key, bool value);
    IniFileSpec& writeDate(const std::string& section, const std::string& key, core::Date value);
    IniFileSpec& deleteEntry(const std::string& section, const std::string& key);
    IniFileSpec& deleteSection(const std::string& section);

  protected:
    struct Bound {};
    IniFileSpec(Bound, std::string fullPath) : fullPath_(std::move(fullPath)) {}
    std::string fullPath_;
};

// The per-user INI object that the global registry holds under INIFILE; null when it holds none.
std::shared_ptr<IniFileSpec> userIniFile();

// WIN.INI of the per-user configuration folder; its texts are read without trimming.
class WinIniFileSpec : public IniFileSpec {
    KB_OBJECT(WinIniFileSpec)
  public:
    WinIniFileSpec();
    std::string getString(const std::string& section, const std::string& key,
                          const core::Value& def = {}) override;
    int64_t getInt(const std::string& section, const std::string& key,
                   const core::Value& def = {}) override;
    std::vector<std::pair<std::string, std::string>> getSection(
        const std::string& section) override;
};

}  // namespace kb::files
