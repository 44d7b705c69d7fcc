// The German and Italian texts of the shipped windows fit their boxes: measured in each
// template's dialog font at its dialog-unit sizes, as the windows lay them out.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/core/StringTable.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DrawObjects.h"
#include "platform/os/StringModules.h"
#include "resources/Resources.h"
#include "support/gui/TextFit.h"

namespace kb::test {
namespace {

using gui::TemplateItem;

// How a template control shows its text; nothing for controls whose text is not drawn so
// (edits, lists, grids).
std::optional<TextKind> kindOf(const TemplateItem& item) {
    const std::string c = item.className.name();
    if (c == "FIXEDTEXT") return TextKind::Label;
    if (c == "PUSHBUTTON" || c == "ENHANCEDPB" || c == "OKBUTTON" || c == "CANCELBUTTON")
        return TextKind::Button;
    if (c == "CHECKBOX" || c == "ENHANCEDCB" || c == "RADIOBUTTON" || c == "ENHANCEDRB")
        return TextKind::Check;
    if (c == "GROUPBOX" || c == "RADIOBUTTONGROUP") return TextKind::Group;
    return std::nullopt;
}

struct Misfit {
    std::string where;
    std::string text;
};

// Each text of a template with a string id that does not fit its box in the module's language.
std::vector<Misfit> misfits(const gui::DialogTemplate& t, const core::StringModule& module) {
    std::vector<Misfit> found;
    const QFont font = gui::Font(t.fontFace, t.fontPoints).qfont();
    const gui::BaseUnits units = gui::baseUnitsOf(font);
    for (const TemplateItem& item : t.items) {
        auto kind = kindOf(item);
        if (!kind || item.textId == 0) continue;
        const int w = gui::dluToPixelsX(item.cx, units);
        const int h = gui::dluToPixelsY(item.cy, units);
        const std::string where = t.name.name() + " " + std::to_string(item.id) + " (" +
                                  std::to_string(item.textId) + ")";
        const std::string* text = module.find(item.textId);
        if (text && !textFits(*kind, font, shownText(*text), w, h))
            found.push_back(
                {where + " in " + std::to_string(w) + " x " + std::to_string(h), *text});
    }
    return found;
}

TEST(TextFit, TheMeasureWrapsLabelsAndKeepsOtherTextsOnOneLine) {
    const QFont font = gui::Font("MS Shell Dlg", 8).qfont();
    const QString two = "Nome della fase di lavoro";
    const int oneLine = QFontMetrics(font).horizontalAdvance(two);
    const int lineHeight = QFontMetrics(font).height();
    EXPECT_TRUE(textFits(TextKind::Label, font, two, oneLine + 2, lineHeight));
    EXPECT_FALSE(textFits(TextKind::Label, font, two, oneLine / 2 + 20, lineHeight));
    EXPECT_TRUE(textFits(TextKind::Label, font, two, oneLine / 2 + 20, 2 * lineHeight + 2));
    // A word longer than the box never wraps inside itself.
    EXPECT_FALSE(textFits(TextKind::Label, font, "Sottoappaltatori", 20, 10 * lineHeight));
    EXPECT_FALSE(textFits(TextKind::Button, font, two, oneLine, 4 * lineHeight));
    EXPECT_TRUE(textFits(TextKind::Button, font, two, oneLine + 10, lineHeight));
    EXPECT_FALSE(textFits(TextKind::Check, font, two, oneLine + 5, lineHeight));
    EXPECT_FALSE(textFits(TextKind::Group, font, two, oneLine + 5, 100));
    EXPECT_EQ(shownText("&Salva && chiudi"), "Salva & chiudi");
}

// The check of a shown window walks its visible labels, buttons, check boxes and group titles.
TEST(TextFit, TheWindowCheckListsTheVisibleTextsThatAreCut) {
    QWidget window;
    window.resize(400, 300);
    auto* cut = new QLabel("Responsabile del servizio di prevenzione", &window);
    cut->setWordWrap(true);
    cut->setGeometry(0, 0, 60, 14);
    auto* wrapped = new QLabel("Nome della fase", &window);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(0, 20, 70, 60);
    auto* button = new QPushButton("&OK", &window);
    button->setGeometry(0, 90, 80, 24);
    auto* check = new QCheckBox("Rischio per terzi", &window);
    check->setGeometry(0, 120, 40, 20);
    auto* group = new QGroupBox("Valido per", &window);
    group->setGeometry(0, 150, 200, 60);
    auto* oneLine = new QLabel("Nome della fase", &window);  // no word wrap: never two lines
    oneLine->setGeometry(0, 240, 40, 60);
    auto* hidden = new QLabel("Sottoappaltatori", &window);
    hidden->setGeometry(0, 220, 10, 10);
    hidden->hide();
    const std::vector<std::string> found = clippedTexts(&window);
    ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].rfind("QLabel \"Responsabile del servizio di prevenzione\" in 60 x 14", 0),
              0u)
        << found[0];
    EXPECT_EQ(found[1].rfind("QCheckBox \"Rischio per terzi\"", 0), 0u) << found[1];
    EXPECT_EQ(found[2].rfind("QLabel \"Nome della fase\" in 40 x 60", 0), 0u) << found[2];
    const ::testing::AssertionResult whole = showsItsTextsWhole(&window);
    EXPECT_FALSE(whole);
    EXPECT_NE(std::string(whole.message()).find("Rischio per terzi"), std::string::npos);
    check->hide();
    oneLine->hide();
    cut->resize(400, 14);
    EXPECT_TRUE(showsItsTextsWhole(&window));
}

// Both languages of the interface: the German table and the Italian one.
TEST(TextFit, EveryWindowTextFitsItsBoxInGermanAndItalian) {
    for (const char* table : {"German.txt", "Italian.txt"}) {
        SCOPED_TRACE(table);
        auto module =
            os::loadStringModule(std::string(KB_SOURCE_DIR) + "/resources/strings/" + table);
        ASSERT_TRUE(module);
        std::vector<Misfit> found;
        for (const auto& f : resources::dialogTemplateFiles()) {
            auto t = gui::DialogTemplate::parse(f.text);
            ASSERT_TRUE(t) << f.fileName;
            for (Misfit& m : misfits(*t, *module)) found.push_back(std::move(m));
        }
        for (const Misfit& m : found) ADD_FAILURE() << m.where << ": \"" << m.text << "\"";
    }
}

}  // namespace
}  // namespace kb::test
