// Class and method names in the sources are texts that only fail at run time: a misspelled
// one creates nothing or answers NIL. Every literal name the code creates or sends is checked
// here against the classes the program registers and the method tables it defines. A name
// the code first asks about (has(), respondsTo()) is optional and left out.

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Start.h"
#include "platform/core/Object.h"
#include "support/TempDir.h"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

struct Source {
    std::string path;
    std::string text;  // without the lines that are comments
};

std::vector<Source> programSources() {
    static const std::regex commentLine(R"(^\s*//.*$)", std::regex::multiline);
    std::vector<Source> sources;
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(KB_SOURCE_DIR) + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        sources.push_back(
            {fs::relative(entry.path(), KB_SOURCE_DIR).string(),
             std::regex_replace(test::slurp(entry.path().string()), commentLine, "")});
    }
    return sources;
}

std::set<std::string> namesIn(const std::string& text, const std::regex& form) {
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), form), end; it != end; ++it)
        names.insert(core::Symbol((*it)[1].str()).name());
    return names;
}

// A literal argument, as a text or a Symbol of one.
const std::string kName = R"re(\(\s*(?:core::)?(?:Symbol\()?"([A-Za-z_][A-Za-z0-9_]*)")re";

TEST(ClassNames, EveryClassCreatedAndMethodSentByNameExists) {
    ASSERT_TRUE(registerProgramClasses()) << registrationConflictText();
    const std::regex created(R"(\bcreate)" + kName);
    const std::regex shownOwned(R"re(\bshowOwned\(\s*[^,()]+,\s*"([A-Za-z_][A-Za-z0-9_]*)")re");
    const std::regex sent(R"(\bsend)" + kName);
    const std::regex optional(R"(\b(?:has|respondsTo))" + kName);
    const std::vector<const core::ClassInfo*> classes = core::definedClasses();
    auto defined = [&](const std::string& method) {
        for (const core::ClassInfo* info : classes)
            if (info->find(core::Symbol(method))) return true;
        return false;
    };

    size_t checked = 0;
    for (const Source& source : programSources()) {
        const std::set<std::string> asked = namesIn(source.text, optional);
        std::set<std::string> classNames = namesIn(source.text, created);
        classNames.merge(namesIn(source.text, shownOwned));
        for (const std::string& name : classNames) {
            if (asked.count(name)) continue;
            ++checked;
            EXPECT_TRUE(core::ClassRegistry::instance().has(core::Symbol(name)))
                << source.path << " creates the class " << name << ", which is not registered";
        }
        for (const std::string& name : namesIn(source.text, sent)) {
            if (asked.count(name)) continue;
            ++checked;
            EXPECT_TRUE(defined(name))
                << source.path << " sends " << name << ", which no class defines";
        }
    }
    EXPECT_GT(checked, 100u);  // the forms above still find the calls
}

}  // namespace
}  // namespace kb::app
