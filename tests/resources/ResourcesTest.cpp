/*
 * Holds the dialog templates built into the program against the .dlg files of the source tree and
 * against the German string table. dialogTemplateFiles() gives each file's name and text,
 * DialogTemplate::parse() turns the text into a template, and registerDialogTemplates() puts the
 * templates into the registry where they are found by name. The registry is shared by the process,
 * so the tests that look something up register first and do not depend on the order they run in.
 */
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/StringTable.h"
#include "platform/gui/DialogTemplate.h"
#include "resources/Resources.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The files are read from the source tree when the test runs, so the tree must still be where it
// was at build time.
const fs::path kDialogFolder = fs::path(KB_SOURCE_DIR) / "resources" / "dialogs";

}  // namespace

// Every shipped template is embedded unchanged, and nothing else is.
TEST(DialogTemplateResources, EveryShippedFileIsEmbeddedAsItStands) {
    std::set<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(kDialogFolder))
        if (entry.path().extension() == ".dlg") shipped.insert(entry.path().filename().string());
    // With a wrong or empty folder both sets could be empty and equal, and the test would pass
    // without comparing anything.
    ASSERT_FALSE(shipped.empty());

    std::set<std::string> embedded;
    for (const auto& f : kb::resources::dialogTemplateFiles()) {
        embedded.insert(std::string(f.fileName));
        EXPECT_EQ(f.text, kb::test::slurp(kDialogFolder / std::string(f.fileName))) << f.fileName;
    }
    // Comparing the sets finds a file that was not embedded as well as an embedded one that is no
    // longer in the folder.
    EXPECT_EQ(embedded, shipped);
}

// Each template parses, is named after its file and is found in the registry afterwards.
TEST(DialogTemplateResources, EveryTemplateParsesAndRegisters) {
    const auto files = kb::resources::dialogTemplateFiles();
    for (const auto& f : files) {
        std::string error;
        auto t = kb::gui::DialogTemplate::parse(f.text, &error);
        ASSERT_TRUE(t) << f.fileName << ": " << error;
        EXPECT_EQ(t->name.name() + ".dlg", std::string(f.fileName));
        EXPECT_GT(t->cx, 0) << f.fileName;
        EXPECT_GT(t->cy, 0) << f.fileName;
    }
    // The count shows that no template was dropped on the way into the registry.
    EXPECT_EQ(kb::resources::registerDialogTemplates(), static_cast<int>(files.size()));
    for (const auto& f : files) {
        // Cuts the four characters of ".dlg": "_QERRORDIALOG.dlg" is looked up as "_QERRORDIALOG".
        std::string name(f.fileName.substr(0, f.fileName.size() - 4));
        EXPECT_NE(kb::gui::TemplateRegistry::instance().find(kb::core::Symbol(name)), nullptr)
            << name;
    }
}

// Every word text of a shipped window names a string id, and the template's default is that id's
// text in the German table, so a German window reads the same either way.
TEST(DialogTemplateResources, WordTextsNameStringIdsWithTheGermanText) {
    const auto& german = *kb::core::germanModule();
    // An ASSERT that fails in here leaves only this function, so the texts after it are still
    // checked.
    auto check = [&](std::string_view file, int id, const std::string& text) {
        // Id 0 means that the text has no string id, which is allowed only for texts without
        // letters, such as "..." or an empty one.
        if (id == 0) {
            bool hasLetter = false;
            // Bytes from 0x80 on count as letters, so a text of umlauts alone is caught too. The
            // unsigned type matters, because isalpha() is undefined for negative values.
            for (unsigned char c : text) hasLetter = hasLetter || std::isalpha(c) || c >= 0x80;
            EXPECT_FALSE(hasLetter) << file << ": \"" << text << "\" has no string id";
            return;
        }
        const std::string* t = german.find(id);
        ASSERT_NE(t, nullptr) << file << ": id " << id << " is not in the German table";
        EXPECT_EQ(*t, text) << file << ": id " << id;
    };
    for (const auto& f : kb::resources::dialogTemplateFiles()) {
        auto t = kb::gui::DialogTemplate::parse(f.text);
        ASSERT_TRUE(t) << f.fileName;
        check(f.fileName, t->captionId, t->caption);
        for (const auto& item : t->items) check(f.fileName, item.textId, item.text);
    }
}

// The error dialog's layout as the handler's question needs it.
TEST(DialogTemplateResources, ErrorDialogTemplate) {
    kb::resources::registerDialogTemplates();
    const auto* t = kb::gui::TemplateRegistry::instance().find(kb::core::Symbol("_QERRORDIALOG"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, 5);
    EXPECT_EQ(t->y, 16);
    EXPECT_EQ(t->cx, 327);
    EXPECT_EQ(t->cy, 183);
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->fontPoints, 8);
    // The loop below indexes six items, so a wrong count has to end the test here.
    ASSERT_EQ(t->items.size(), 6u);
    const char* names[] = {"ERRORMESSAGE", "ERRORDETAIL", "CANCELBUTTON",
                           "IGNOREBUTTON", "RETRYBUTTON", "PRINTBUTTON"};
    // The ids run from 100 in the order of the names, which makes 104 RETRYBUTTON and 105
    // PRINTBUTTON in the last two checks.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->items[i].id, 100 + i);
        EXPECT_EQ(t->items[i].name.name(), names[i]);
    }
    EXPECT_EQ(t->item(104)->x, 166);
    EXPECT_EQ(t->item(105)->cx, 75);
}
