// Class and method names in the sources are texts that only fail at run time: a misspelled
// one creates nothing, a name sent that its receiver does not know raises an error. Every
// literal name the code creates or sends is checked here against the classes the program
// registers and the method tables it defines, and against the receiver's class where the code
// declares it. A name the code first asks about (has(), respondsTo()) is optional and left out,
// as is a name sent with sendIfDefined().

#include <filesystem>
#include <map>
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

// The class of a name sent: the declared type of the variable it is sent to (its nearest
// declaration in the function around the call, parameters included), or the class of the member
// function around an unqualified send. Empty when the code does not say (a call's result, a
// data member, auto of anything but a make_shared or a cast).
struct Function {
    size_t start;
    std::string cls;  // empty for a free function
};

std::vector<Function> functionsIn(const std::string& text) {
    // A definition begins at the start of a line (the formatter keeps it there).
    static const std::regex head(R"(^[A-Za-z_][^\n;]*?\(|^\}|^namespace)", std::regex::multiline);
    static const std::regex member(R"(\b(\w+)::~?\w+\($)");
    std::vector<Function> functions;
    for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
        std::smatch m;
        const std::string line = it->str();
        functions.push_back({static_cast<size_t>(it->position(0)),
                             std::regex_search(line, m, member) ? m[1].str() : std::string()});
    }
    return functions;
}

std::string receiverClass(const std::string& text, const std::vector<Function>& functions,
                          size_t at, const std::string& receiver) {
    const Function* around = nullptr;
    for (const Function& f : functions)
        if (f.start < at) around = &f;
    if (!around) return {};
    if (receiver.empty() || receiver == "this") return around->cls;
    const std::string r = "\\b" + receiver + "\\b";
    static std::map<std::string, std::regex> forms;
    auto found = forms.find(receiver);
    if (found == forms.end())
        found =
            forms
                .emplace(receiver,
                         std::regex(R"(shared_ptr<\s*(?:const\s+)?(?:\w+::)*(\w+)\s*>\s*&?\s*)" +
                                    r + R"(|\b(?:\w+::)*(\w+)\s*(?:const\s*)?[*&]\s*)" + r +
                                    R"(|\bauto\s*[*&]?\s*)" + r +
                                    R"(\s*=\s*(?:std::)?(?:make_shared|dynamic_cast|static_cast|)"
                                    R"(dynamic_pointer_cast)<\s*(?:\w+::)*(\w+))"))
                .first;
    std::string cls;
    for (std::sregex_iterator it(text.begin() + static_cast<long>(around->start),
                                 text.begin() + static_cast<long>(at), found->second),
         end;
         it != end; ++it)
        for (size_t g = 1; g <= 3; ++g)
            if ((*it)[g].matched) cls = (*it)[g].str();
    return cls;
}

TEST(ClassNames, EveryLiteralNameSentIsKnownToItsReceiversClass) {
    ASSERT_TRUE(registerProgramClasses()) << registrationConflictText();
    // receiver -> or . send("NAME" ; or an unqualified send("NAME"
    const std::regex sent(
        R"re((?:\b(\w+)\s*(?:->|\.)\s*|[^\w>.:])send\(\s*(?:core::)?(?:Symbol\()?"([A-Za-z_][A-Za-z0-9_]*)")re");
    const std::regex optional(R"(\brespondsTo)" + kName);
    const std::vector<const core::ClassInfo*> classes = core::definedClasses();
    auto classNamed = [&](const std::string& name) -> const core::ClassInfo* {
        for (const core::ClassInfo* info : classes)
            if (info->name == core::Symbol(name)) return info;
        return nullptr;
    };
    // The receiver may be of the class or of any class below it.
    auto knows = [&](const core::ClassInfo& cls, const core::Symbol& method) {
        for (const core::ClassInfo* info : classes)
            if (info->derivesFrom(cls.name) && info->find(method)) return true;
        return false;
    };

    size_t checked = 0;
    for (const Source& source : programSources()) {
        const std::string& text = source.text;
        const std::set<std::string> asked = namesIn(text, optional);
        const std::vector<Function> functions = functionsIn(text);
        for (std::sregex_iterator it(text.begin(), text.end(), sent), end; it != end; ++it) {
            const std::string receiver = (*it)[1].str();
            const std::string name = (*it)[2].str();
            if (asked.count(core::Symbol(name).name())) continue;
            const std::string cls =
                receiverClass(text, functions, static_cast<size_t>(it->position(0)), receiver);
            const core::ClassInfo* info = cls.empty() ? nullptr : classNamed(cls);
            if (!info) continue;
            ++checked;
            EXPECT_TRUE(knows(*info, core::Symbol(name)))
                << source.path << " sends " << name << " to "
                << (receiver.empty() ? "this" : receiver) << ", a " << cls
                << ", which neither that class nor one below it defines";
        }
    }
    EXPECT_GT(checked, 10u);  // the forms above still find the receivers
}

}  // namespace
}  // namespace kb::app
