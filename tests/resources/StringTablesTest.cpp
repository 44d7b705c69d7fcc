#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/StringTable.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kb::core::StringModule;

namespace {

const fs::path kStringFolder = fs::path(KB_SOURCE_DIR) / "resources" / "strings";

// A table as the loader reads it: its texts by id, and the lines it could not read.
struct Table {
    std::map<int, std::string> texts;
    std::vector<std::string> problems;
};

Table readTable(const std::string& text) {
    Table table;
    const auto module = StringModule::parse(text, &table.problems);
    std::istringstream in(text);
    static const std::regex entry(R"(^(\d+)=)");
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, entry)) continue;
        const int id = std::stoi(m[1].str());
        if (const std::string* t = module->find(id)) table.texts[id] = *t;
    }
    return table;
}

// What the two texts of one id must share for the program to show both alike.
struct Marks {
    std::multiset<std::string> placeholders;
    std::string escapes;  // the control characters, in order
    int accelerators = 0;

    bool operator==(const Marks&) const = default;
};

Marks marksOf(const std::string& text) {
    Marks marks;
    static const std::regex placeholder(R"(%\d+)");
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        marks.placeholders.insert(it->str());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\t') marks.escapes += c;
        if (c != '&') continue;
        // "&&" is a literal ampersand, not an accelerator.
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        ++marks.accelerators;
    }
    return marks;
}

std::string joinIds(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids) s += (s.empty() ? "" : " ") + std::to_string(id);
    return s;
}

// Every fault of the translated table against the original, one kind a line, with the ids.
std::string tableFaults(const Table& original, const Table& translated) {
    std::vector<int> missing, surplus, placeholders, escapes, accelerators;
    for (const auto& [id, text] : original.texts) {
        const auto it = translated.texts.find(id);
        if (it == translated.texts.end()) {
            missing.push_back(id);
            continue;
        }
        const Marks a = marksOf(text), b = marksOf(it->second);
        if (a.placeholders != b.placeholders) placeholders.push_back(id);
        if (a.escapes != b.escapes) escapes.push_back(id);
        if (a.accelerators != b.accelerators) accelerators.push_back(id);
    }
    for (const auto& entry : translated.texts)
        if (!original.texts.count(entry.first)) surplus.push_back(entry.first);
    std::string faults;
    const auto add = [&faults](const char* what, const std::vector<int>& ids) {
        if (!ids.empty()) faults += std::string(what) + ": " + joinIds(ids) + "\n";
    };
    add("missing in the translation", missing);
    add("not in the original", surplus);
    add("placeholders differ", placeholders);
    add("escapes differ", escapes);
    add("accelerator marks differ", accelerators);
    return faults;
}

}  // namespace

// The comparison itself: each kind of fault is found and named with its id.
TEST(StringTableComparison, FindsEachKindOfFault) {
    const Table german = readTable("1=&Datei %1\\n%2\n2=Ende\n3=A && B\n");
    struct Case {
        const char* italian;
        const char* expected;
    };
    const Case cases[] = {
        {"1=&File %2\\n%1\n2=Fine\n3=A && B\n", ""},
        {"1=&File %1\\n%2\n3=A && B\n", "missing in the translation: 2\n"},
        {"1=&File %1\\n%2\n2=Fine\n3=A && B\n4=In più\n", "not in the original: 4\n"},
        {"1=&File %1\\n\n2=Fine\n3=A && B\n", "placeholders differ: 1\n"},
        {"1=&File %1 %2\n2=Fine\n3=A && B\n", "escapes differ: 1\n"},
        {"1=&File %1\\r\\n%2\n2=Fine\n3=A && B\n", "escapes differ: 1\n"},
        {"1=File %1\\n%2\n2=&Fine\n3=A & B\n", "accelerator marks differ: 1 2 3\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tableFaults(german, readTable(c.italian)), c.expected) << c.italian;
    }
}

// The shipped Italian table has every id of the German one and no other, each text with the
// German text's placeholders, escapes and accelerator marks.
TEST(StringTables, ItalianMatchesGerman) {
    const Table german = readTable(kb::test::slurp(kStringFolder / "German.txt"));
    const Table italian = readTable(kb::test::slurp(kStringFolder / "Italian.txt"));
    ASSERT_FALSE(german.texts.empty());
    EXPECT_TRUE(german.problems.empty()) << german.problems.front();
    EXPECT_TRUE(italian.problems.empty()) << italian.problems.front();
    EXPECT_EQ(tableFaults(german, italian), "")
        << "resources/strings/Italian.txt against German.txt: put the Italian texts into "
           "resources/strings/italian/ and run scripts/italian-strings assemble (check lists "
           "the texts)";
}

// The build puts the Italian table into the program folder under the name the program loads.
TEST(StringTables, ProgramFolderHoldsTheItalianTable) {
    const fs::path installed = fs::path(KB_TEST_BIN_DIR).parent_path() / "bin" / "KerbatoI.txt";
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_EQ(kb::test::slurp(installed), kb::test::slurp(kStringFolder / "Italian.txt"));
}

// Every text the program asks for by id with a German default has its entry in the German table
// (and so in the Italian one); without it an Italian user would read the German default. The
// pair goes to resString or to a helper that takes it (a refusal, a status step, a row of a
// caption table). The print texts' numbers are keys of their own file, not string ids.
TEST(StringTables, EveryIdTheCodeAsksForIsInTheTable) {
    const Table german = readTable(kb::test::slurp(kStringFolder / "German.txt"));
    const std::regex call(R"re(resString\(\s*(\d+)\s*,\s*")re");
    const std::regex pair(R"re([{(,]\s*(\d{4,5})\s*,\s*"([^"]*)")re");
    const std::regex fieldName("[A-Z0-9_]+");  // a number before a field name is a position
    std::set<int> missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "PrintTexts.cpp") continue;
        const std::string text = kb::test::slurp(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            const int id = std::stoi((*it)[1].str());
            if (!german.texts.count(id)) missing.insert(id);
        }
        for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
            const int id = std::stoi((*it)[1].str());
            if (!german.texts.count(id) && !std::regex_match((*it)[2].str(), fieldName))
                missing.insert(id);
        }
    }
    std::ostringstream ids;
    for (int id : missing) ids << ' ' << id;
    EXPECT_TRUE(missing.empty()) << "ids asked for in src/ without an entry in German.txt:"
                                 << ids.str();
}

// Window titles and message boxes speak the interface's language only when their texts come
// from the string table: a title or box text written into the code stays as it is in every
// language.
TEST(StringTables, WindowTitlesAndBoxTextsComeFromTheTable) {
    const std::regex title(R"re(setCaption\(\s*"([^"]*)")re");
    const std::regex box(
        R"re(\b(msgBox|errBox|yesNoBox|warningBox|infoBox)\(\s*[^,;()]*(\(\))?\s*,\s*(Value\()?"([^"]*)")re");
    const std::regex letter("[A-Za-z]");
    std::vector<std::string> literal;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = kb::test::slurp(entry.path());
        const std::string file = entry.path().filename().string();
        for (std::sregex_iterator it(text.begin(), text.end(), title), end; it != end; ++it)
            if (std::regex_search((*it)[1].str(), letter))
                literal.push_back(file + ": " + (*it)[1].str());
        for (std::sregex_iterator it(text.begin(), text.end(), box), end; it != end; ++it)
            if (std::regex_search((*it)[4].str(), letter))
                literal.push_back(file + ": " + (*it)[4].str());
    }
    std::string list;
    for (const std::string& l : literal) list += "\n  " + l;
    EXPECT_TRUE(literal.empty()) << "titles and box texts not from the string table:" << list;
}
