// Class and method names in the sources are texts that only fail at run time: a misspelled
// one creates nothing, a name sent that its receiver does not know raises an error. Every
// literal name the code creates or sends is checked here against the classes the program
// registers and the method tables it defines, and against the receiver's class where the code
// declares it (SendCheck.h). A name the code first asks about (has(), respondsTo()) is optional
// and left out, as is a name sent with sendIfDefined().

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SendCheck.h"
#include "app/Start.h"
#include "platform/core/Object.h"
#include "support/TempDir.h"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

// Every C++ file of the program, as it stands.
std::vector<test::SourceText> programSources() {
    std::vector<test::SourceText> sources;
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(KB_SOURCE_DIR) + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            sources.push_back({fs::relative(entry.path(), KB_SOURCE_DIR).string(),
                               kb::test::slurp(entry.path().string())});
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
    static const std::regex commentLine(R"(^\s*//.*$)", std::regex::multiline);
    for (const test::SourceText& source : programSources()) {
        const std::string text = std::regex_replace(source.text, commentLine, "");
        const std::set<std::string> asked = namesIn(text, optional);
        std::set<std::string> classNames = namesIn(text, created);
        classNames.merge(namesIn(text, shownOwned));
        for (const std::string& name : classNames) {
            if (asked.count(name)) continue;
            ++checked;
            EXPECT_TRUE(core::ClassRegistry::instance().has(core::Symbol(name)))
                << source.path << " creates the class " << name << ", which is not registered";
        }
        for (const std::string& name : namesIn(text, sent)) {
            if (asked.count(name)) continue;
            ++checked;
            EXPECT_TRUE(defined(name))
                << source.path << " sends " << name << ", which no class defines";
        }
    }
    EXPECT_GT(checked, 100u);  // the forms above still find the calls
}

TEST(ClassNames, EveryLiteralNameSentIsKnownToItsReceiversClass) {
    ASSERT_TRUE(registerProgramClasses()) << registrationConflictText();
    const test::SendCheck check = test::checkNamesSent(programSources(), core::definedClasses());
    for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
    EXPECT_GT(check.checked, 50u);  // the check still finds the receivers
}

// The check over planted sources: a class with a data member, an accessor and a subclass.
TEST(ClassNames, TheReceiversCheckReportsEveryUnknownNameItCanPlace) {
    using core::Symbol;
    const core::ClassInfo server{Symbol("PLANTEDSERVER"), nullptr, {{Symbol("REFRESH"), {}}}};
    const core::ClassInfo window{
        Symbol("_PLANTEDWINDOW"), nullptr, {{Symbol("SHOW"), {}}, {Symbol("CLOSE"), {}}}};
    const core::ClassInfo editor{Symbol("PLANTEDEDITOR"), &window, {{Symbol("SAVE"), {}}}};
    const std::vector<test::SourceText> sources{
        {"src/planted/Planted.h", R"(#pragma once
namespace kb::planted {

class PlantedServer : public core::Object {
    KB_OBJECT(PlantedServer)
  public:
    void refresh();
};
using PlantedServerPtr = std::shared_ptr<PlantedServer>;

class PlantedWindow : public core::Object {
    KB_OBJECT(PlantedWindow)
  public:
    PlantedWindow* owner() const { return owner_; }
    const PlantedServerPtr& server() const { return server_; }
    void show();
    void close() {
        send("CLOSE");
        send("CLOSEALL");  // unknown: in an inline member function
    }

  protected:
    std::shared_ptr<PlantedServer> server_;
    PlantedWindow* owner_ = nullptr;
    core::ObjectPtr anything_;
};

namespace forms {
class PlantedEditor : public PlantedWindow {
    KB_OBJECT(PlantedEditor)
  public:
    void save();
};
}  // namespace forms
}  // namespace kb::planted
)"},
        {"src/planted/Planted.cpp", R"(#include "planted/Planted.h"
namespace kb::planted {

KB_DEFINE_CLASS(PlantedServer, core::Object, KB_METHOD(PlantedServer, refresh))
KB_DEFINE_CLASS_NAMED(PlantedWindow, "_PLANTEDWINDOW", core::Object, KB_METHOD(PlantedWindow, show))

void PlantedWindow::show() {
    send("SHWO");
    this->send("SHOW");
    PlantedWindow* other = owner();
    other->send("CLOSEE", {Value(1)});
    server_->send(Symbol("REFRESHALL"));
    server()->send("REFRES");
    owner()->owner()->send("HIDE");
    send("SAVE");
    if (respondsTo("PRINT")) send("PRINT");
    sendIfDefined("PRINTALL");
    anything_->send("WHATEVER");
    auto made = std::make_shared<PlantedServer>();
    made->send("REFRESHED");
    for (PlantedServer* other : servers()) other->send("REFRESH");
    other->send("CLOSE");
    [](const std::shared_ptr<PlantedServer>& other) { other->send("REFRESH"); };
    if (PlantedServer* other = server_.get()) other->send("REFRESH");
    other->send("CLOSE");
}

namespace forms {
KB_DEFINE_CLASS(PlantedEditor, PlantedWindow, KB_METHOD(PlantedEditor, save))

void PlantedEditor::save() {
    server_->send("FLUSH");
    owner()->send("SAVE");
    auto server = anything_;
    server->send("SAVEAS");
    [&](const std::shared_ptr<PlantedEditor>& e) { e->send("SAVE"); e->send("SAVEALL"); };
    auto* up = owner()->owner();
    up->send("SHOWALL");
}
}  // namespace forms
}  // namespace kb::planted
)"}};
    const test::SendCheck check = test::checkNamesSent(sources, {&server, &window, &editor});
    const std::vector<std::string> expected{
        "Planted.h:19 sends CLOSEALL to this, a PlantedWindow",
        "Planted.cpp:8 sends SHWO to this, a PlantedWindow",
        "Planted.cpp:11 sends CLOSEE to other, a PlantedWindow",
        "Planted.cpp:12 sends REFRESHALL to server_, a PlantedServer",
        "Planted.cpp:13 sends REFRES to server(), a PlantedServer",
        "Planted.cpp:14 sends HIDE to owner()->owner(), a PlantedWindow",
        "Planted.cpp:20 sends REFRESHED to made, a PlantedServer",
        "Planted.cpp:32 sends FLUSH to server_, a PlantedServer",
        "Planted.cpp:36 sends SAVEALL to e, a PlantedEditor",
        "Planted.cpp:38 sends SHOWALL to up, a PlantedWindow"};
    ASSERT_EQ(check.faults.size(), expected.size()) << ::testing::PrintToString(check.faults);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(check.faults[i].find(expected[i]), std::string::npos) << check.faults[i];
    // and the known names: CLOSE, SHOW, SAVE (below the window), a parenthesised declaration's
    // REFRESH three times and the window's CLOSE after each, SAVE twice more in the editor
    EXPECT_EQ(check.checked, expected.size() + 10);
}

}  // namespace
}  // namespace kb::app
