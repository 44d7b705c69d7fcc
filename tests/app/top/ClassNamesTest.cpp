// Class and method names in the sources are texts that only fail at run time: a misspelled
// one creates nothing, a name sent that its receiver does not know raises an error. Every
// literal name the code creates or sends is checked here against the classes the program
// registers and the method tables it defines, and against the receiver's class where the code
// declares it (SendCheck.h). A class name the code first asks about (has(), respondsTo()) is
// optional and left out; a name sent, with send() or sendIfDefined(), to any receiver, must be
// defined by some class.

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

// The hooks that the framework sends to whoever defines them (with sendIfDefined, or after
// respondsTo) and that no class of the program defines yet: a window, control or object of the
// program may take them up. Every other name sent is defined by some class; a listed one that
// a class has come to define fails, so the list holds only hooks still open.
const std::set<std::string> kOfferedHooks{"CHANGEFIELDORDER", "DISPATCH",    "DOCHANDLE",
                                          "EDITFOCUSCHANGE",  "FIND",        "GETLOOKUPTABLE",
                                          "HANDLE",           "REFRESHTODO", "SELECTTODO",
                                          "TABCONTROL",       "TEXTLIMIT",   "UPDATECHILDCAPTION",
                                          "__ADJUSTCLIENT"};

// A literal argument, as a text or a Symbol of one.
const std::string kName = R"re(\(\s*(?:core::)?(?:Symbol\()?"([A-Za-z_][A-Za-z0-9_]*)")re";

TEST(ClassNames, EveryClassCreatedAndMethodSentByNameExists) {
    ASSERT_TRUE(registerProgramClasses()) << registrationConflictText();
    const std::regex created(R"(\bcreate)" + kName);
    const std::regex shownOwned(R"re(\bshowOwned\(\s*[^,()]+,\s*"([A-Za-z_][A-Za-z0-9_]*)")re");
    const std::regex optional(R"(\b(?:has|respondsTo))" + kName);
    const std::vector<const core::ClassInfo*> classes = core::definedClasses();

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
        checked += test::namesSentIn(source.text).size();
    }
    for (const std::string& fault :
         test::checkNamesDefined(programSources(), classes, kOfferedHooks))
        ADD_FAILURE() << fault;
    for (const std::string& hook : kOfferedHooks)
        for (const core::ClassInfo* info : classes)
            EXPECT_FALSE(info->find(core::Symbol(hook)))
                << info->name.name() << " defines " << hook << ": it is no open hook any more";
    EXPECT_GT(checked, 100u);  // the forms above still find the calls
}

// Names sent to receivers of no class the code declares, in each form a name takes.
TEST(ClassNames, TheNamesCheckReportsEveryNameNoClassDefines) {
    using core::Symbol;
    const core::ClassInfo server{
        Symbol("PLANTEDSERVER"), nullptr, {{Symbol("REFRESH"), {}}, {Symbol("SAVE"), {}}}};
    const core::ClassInfo window{
        Symbol("PLANTEDWINDOW"), nullptr, {{Symbol("SHOW"), {}}, {Symbol("CLOSE"), {}}}};
    const std::vector<test::SourceText> sources{
        {"src/planted/Any.cpp", R"src(namespace kb::planted {
void run(core::ObjectPtr any, core::Value v) {
    any->send("REFRESH");
    any->send("REFRESHH");
    v.asObject()->sendIfDefined("SHOW");
    v.asObject()->sendIfDefined(Symbol("SHWO"));
    core::sendIfDefined(v, "CLOSE", {});
    core::sendIfDefined(any->send("REFRESH"), "CLOSEALL");
    static const core::Symbol kSave("SAVE"), kSaveAs("SAVEAS");
    any->send(kSave);
    any->send(kSaveAs, {Value(1)});
    const char* method = "PRINT";
    if (any->respondsTo("PRINT")) any->sendIfDefined(method, {Value(1)});
    // any->send("COMMENTED");
    log("send(\"QUOTED\")");
}
}  // namespace kb::planted
)src"}};
    const std::vector<std::string> faults = test::checkNamesDefined(sources, {&server, &window});
    const std::vector<std::string> expected{"Any.cpp:4 sends REFRESHH, which no class defines",
                                            "Any.cpp:6 sends SHWO", "Any.cpp:8 sends CLOSEALL",
                                            "Any.cpp:11 sends SAVEAS", "Any.cpp:13 sends PRINT"};
    ASSERT_EQ(faults.size(), expected.size()) << ::testing::PrintToString(faults);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(faults[i].find(expected[i]), std::string::npos) << faults[i];
    EXPECT_EQ(test::namesSentIn(sources[0].text).size(), expected.size() + 5);
}

TEST(ClassNames, EveryLiteralNameSentIsKnownToItsReceiversClass) {
    ASSERT_TRUE(registerProgramClasses()) << registrationConflictText();
    const test::SendCheck check =
        test::checkNamesSent(programSources(), core::definedClasses(), kOfferedHooks);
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
    const Symbol kSaveAll("SAVEALL"), kClose("CLOSE");
    owner()->sendIfDefined(kClose);
    owner()->send(kSaveAll);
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
        "Planted.cpp:17 sends PRINTALL to this, a PlantedWindow",
        "Planted.cpp:20 sends REFRESHED to made, a PlantedServer",
        "Planted.cpp:32 sends FLUSH to server_, a PlantedServer",
        "Planted.cpp:36 sends SAVEALL to e, a PlantedEditor",
        "Planted.cpp:38 sends SHOWALL to up, a PlantedWindow",
        "Planted.cpp:41 sends SAVEALL to owner(), a PlantedWindow"};
    ASSERT_EQ(check.faults.size(), expected.size()) << ::testing::PrintToString(check.faults);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(check.faults[i].find(expected[i]), std::string::npos) << check.faults[i];
    // and the known names: CLOSE, SHOW, SAVE (below the window), a parenthesised declaration's
    // REFRESH three times and the window's CLOSE after each, SAVE twice more in the editor, and
    // the constant CLOSE
    EXPECT_EQ(check.checked, expected.size() + 11);
}

}  // namespace
}  // namespace kb::app
