/*
 * Checks how the text of a dialog template is parsed, how windows take their captions from it, and
 * how dialog units become pixels. The parsing tests pass source strings to parse and compare
 * either the resulting fields or the error message. A text may name a string id with a default;
 * the template keeps both, and a window built from it shows the loaded module's text if there is
 * one. The last test finds templates by name in the registry.
 */
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/DrawObjects.h"
#include "platform/gui/GuiTypes.h"

namespace kb::gui {
namespace {

TEST(DialogTemplate, ParsesHeaderControlsAndEscapes) {
    std::string err;
    // One source mixes LF and CR LF line ends, both comment marks and several escapes, so these
    // must work side by side.
    auto t = DialogTemplate::parse(
        "# comment\n"
        "DIALOG _PASSWORTDIALOG 45 53 209 62\r\n"
        "CAPTION \"Pass \\\"wort\\\"\"\n"
        "STYLE 0x80C80080\n"
        "FONT 8 \"MS Shell Dlg\"\n"
        "\n"
        // Lines of white space alone: a vertical tab, a form feed, a blank line ended CR CR LF.
        "\v\n"
        " \f\r\n"
        "\r\r\n"
        "CONTROL 101 SINGLELINEEDIT 7 7 100 12 WS_TABSTOP|ES_PASSWORD|0x80 \"\" PASSWORT\n"
        "; another comment\n"
        "CONTROL -1 FIXEDTEXT 7 24 50 8 0 \"a\\tb\\nc\"\n",
        &err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->name, core::Symbol("_PASSWORTDIALOG"));
    EXPECT_EQ(t->x, 45);
    EXPECT_EQ(t->cy, 62);
    EXPECT_EQ(t->caption, "Pass \"wort\"");
    EXPECT_EQ(t->style, 0x80C80080u);
    EXPECT_EQ(t->fontFace, "MS Shell Dlg");
    ASSERT_EQ(t->items.size(), 2u);
    // Names and numbers may be mixed in one style field; the plain 0x80 is the same bit as
    // ES_AUTOHSCROLL.
    EXPECT_EQ(t->items[0].style, WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL);
    EXPECT_EQ(t->items[0].name, core::Symbol("PASSWORT"));
    EXPECT_EQ(t->items[1].id, -1);
    EXPECT_EQ(t->items[1].text, "a\tb\nc");
    // The name at the end of a CONTROL line is optional, and leaving it out gives an empty symbol.
    EXPECT_TRUE(t->items[1].name.empty());
    // The result points into items itself, so it holds only as long as that vector is not changed.
    EXPECT_EQ(t->item(101), &t->items[0]);
}

TEST(DialogTemplate, RejectsBrokenTemplatesNamingTheLine) {
    // Only a fragment of each message is compared. Lines count from 1, and an empty text has no
    // line to name. String ids run from 1 to 65535, so 0 and 65536 are refused, and they are
    // allowed in captions and control texts but not in a font face or a control's name.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"CONTROL 1 PUSHBUTTON 1 1 1 1 0 \"x\"", "line 1: the template must begin"},
        {"", "no DIALOG line"},
        {"DIALOG X 1 2 3", "line 1: DIALOG needs"},
        {"DIALOG X 1 2 3 4\nSTYLE WS_NOSUCH", "line 2: unknown style"},
        {"DIALOG X 1 2 3 4\nCONTROL 1 PUSHBUTTON 1 1 1 1 0 \"open", "line 2: unclosed quote"},
        {"DIALOG X 1 2 3 4\nCONTROL 1 A 1 1 1 1 0 \"\"\nCONTROL 1 B 1 1 1 1 0 \"\"",
         "line 3: control id 1 is used twice"},
        {"DIALOG X 1 2 3 4\nCONTROL one A 1 1 1 1 0 \"\"", "line 2: control id is not a number"},
        {"DIALOG X 1 2 3 4\nCONTROL 1 A 1 1 1 1 0 text", "line 2: CONTROL needs"},
        {"DIALOG X 1 2 3 4\nMENU \"x\"", "line 2: unknown statement"},
        {"DIALOG X 1 2 3 4\nCAPTION \"@0:Null\"", "line 2: a string id must be"},
        {"DIALOG X 1 2 3 4\nCONTROL 1 A 1 1 1 1 0 \"@65536:x\"", "line 2: a string id must be"},
        {"DIALOG X 1 2 3 4\nFONT 8 \"@12:Arial\"", "line 2: only a caption or a control"},
        {"DIALOG X 1 2 3 4\nCONTROL 1 A 1 1 1 1 0 \"\" \"@5:N\"", "line 2: only a caption"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(DialogTemplate::parse(c.text, &err)) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(DialogTemplate, TextsNamingAStringIdKeepTheIdAndTheGermanDefault) {
    // Each text is used both as a caption and as a control text, which must follow the same rule:
    // an at sign, digits, a colon, then the default. The first colon ends the id, so "@12:x:y"
    // gives 12 and "x:y". An id of 0 marks a literal text; a backslash before the at sign forces
    // one and is dropped.
    struct Case {
        const char* quoted;  // as written in the template
        int id;
        const char* text;
    } cases[] = {
        {"@1132:Firmenbezeichnung", 1132, "Firmenbezeichnung"},
        {"@3000:", 3000, ""},
        {"@65535:a \\\"b\\\" @7:c", 65535, "a \"b\" @7:c"},
        {"@12:x:y", 12, "x:y"},
        // Literal texts, also those that only look like an id.
        {"Firma", 0, "Firma"},
        {"@home", 0, "@home"},
        {"@12", 0, "@12"},
        {"@:x", 0, "@:x"},
        {"@ 12:x", 0, "@ 12:x"},
        {"a@12:x", 0, "a@12:x"},
        {"\\@12:x", 0, "@12:x"},
    };
    for (const Case& c : cases) {
        std::string err;
        auto t =
            DialogTemplate::parse(std::string("DIALOG X 1 2 3 4\nCAPTION \"") + c.quoted +
                                      "\"\nCONTROL 1 FIXEDTEXT 1 1 1 1 0 \"" + c.quoted + "\" N\n",
                                  &err);
        ASSERT_TRUE(t) << c.quoted << ": " << err;
        EXPECT_EQ(t->captionId, c.id) << c.quoted;
        EXPECT_EQ(t->caption, c.text) << c.quoted;
        EXPECT_EQ(t->items[0].textId, c.id) << c.quoted;
        EXPECT_EQ(t->items[0].text, c.text) << c.quoted;
    }
}

TEST(DialogTemplate, AWindowTakesTheTextsOfTheLoadedModule) {
    auto t = DialogTemplate::parse(
        "DIALOG X 0 0 100 40\n"
        "CAPTION \"@3190:Fenster\"\n"
        "CONTROL 101 FIXEDTEXT 5 5 80 8 0 \"@3191:Beschriftung\"\n"
        "CONTROL 102 PUSHBUTTON 5 20 40 12 0 \"@3192:&Knopf\"\n"
        "CONTROL 103 CHECKBOX 50 20 40 12 0 \"@Wort\"\n");
    ASSERT_TRUE(t);
    auto saved = core::stringTable().programModule();
    // Builds a new window on each call, so its captions reflect the module set just before. The
    // strings are copied out before the window goes away.
    auto texts = [&] {
        auto w = makeWindow<DialogWindow>(nullptr, *t, false);
        return std::vector<std::string>{w->caption(), w->control(101)->caption(),
                                        w->control(102)->caption(), w->control(103)->caption()};
    };
    // With an empty module no id is found, so the defaults from the template appear.
    core::stringTable().setProgramModule(core::StringModule::parse(""));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Fenster", "Beschriftung", "&Knopf", "@Wort"}));
    core::stringTable().setProgramModule(
        core::StringModule::parse("3190=Finestra\n3192=&Pulsante\n"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Finestra", "Beschriftung", "&Pulsante", "@Wort"}))
        << "an id the module lacks keeps its default";
    // The string table is shared by the whole program. Only EXPECT checks stand between the saving
    // and this line, so a failed one still lets the old module return for later tests.
    core::stringTable().setProgramModule(saved);
    EXPECT_EQ(t->caption, "Fenster") << "the template itself keeps its defaults";
    EXPECT_EQ(t->items[1].text, "&Knopf");
}

TEST(DialogTemplate, StyleWords) {
    EXPECT_EQ(parseStyle("0x50010000"), 0x50010000u);
    // The three bits are 0x40000000, 0x10000000 and 0x00010000, which together give the number
    // parsed above.
    EXPECT_EQ(parseStyle("WS_CHILD|WS_VISIBLE|WS_TABSTOP"), 0x50010000u);
    // Names may be in lower case, blanks around the bar are ignored, and a number without 0x is
    // decimal: 1 | 16 is 0x11.
    EXPECT_EQ(parseStyle("bs_defpushbutton | 16"), 0x11u);
    // An empty part after a bar, or letters behind a number, make the whole style invalid; the
    // valid part is not returned.
    EXPECT_FALSE(parseStyle("WS_CHILD|"));
    EXPECT_FALSE(parseStyle("12x"));
}

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(mulDiv(10, 6, 4), 15);
    EXPECT_EQ(mulDiv(3, 6, 4), 5);   // 4.5 -> 5
    EXPECT_EQ(mulDiv(1, 13, 8), 2);  // 1.625 -> 2
    // -18 / 4 is -4.5 and goes to -5, away from zero, just as 4.5 goes to 5.
    EXPECT_EQ(mulDiv(-3, 6, 4), -5);
    // A divisor of zero gives -1 and does not divide, as the Windows function MulDiv does.
    EXPECT_EQ(mulDiv(5, 1, 0), -1);
}

TEST(DialogUnits, BaseUnitsComeFromTheAlphabetAndTheCharacterHeight) {
    QFont f = Font("MS Shell Dlg", 8).qfont();
    EXPECT_EQ(f.family(), QStringLiteral("Liberation Sans"));
    // 8 * 96 / 72 is 10.67, rounded to 11.
    EXPECT_EQ(f.pixelSize(), 11);  // 8 pt at 96 dpi
    QFontMetrics fm(f);
    int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits u = baseUnitsOf("MS Shell Dlg", 8);
    // The string has 52 letters, so width / 26 is twice the average width, and adding 1 before
    // halving rounds it. A width of 312 gives 12 and then 6; 338 gives 13 and then 7.
    EXPECT_EQ(u.cx, (width / 26 + 1) / 2);
    EXPECT_EQ(u.cy, fm.height());
    // Near the Windows figures for this font (6 x 13), so the layouts of the templates hold.
    EXPECT_GE(u.cx, 5);
    EXPECT_LE(u.cx, 7);
    EXPECT_GE(u.cy, 12);
    EXPECT_LE(u.cy, 14);
    EXPECT_EQ(dluToPixelsX(100, u), mulDiv(100, u.cx, 4));
    EXPECT_EQ(dluToPixelsY(100, u), mulDiv(100, u.cy, 8));
}

TEST(TemplateRegistry, AddsFoldersAndTextsByName) {
    // The registry is a single shared instance, so the test uses a template name of its own and
    // removes it again.
    auto& reg = TemplateRegistry::instance();
    std::string err;
    EXPECT_GE(reg.addFolder(test::dialogFolder(), &err), 1) << err;
    EXPECT_NE(reg.find("demoform"), nullptr);
    EXPECT_TRUE(reg.add("DIALOG _ZZTEST 0 0 10 10\n", &err));
    // Names are found regardless of case: the template was added as _ZZTEST.
    EXPECT_NE(reg.find("_zztest"), nullptr);
    reg.remove("_ZZTEST");
    EXPECT_EQ(reg.find("_ZZTEST"), nullptr);
    EXPECT_FALSE(reg.add("nonsense", &err));
    EXPECT_FALSE(DialogTemplate::loadFile("/nonexistent/x.dlg", &err));
    // The refused text above used the same err, so this also shows that loadFile puts its own
    // message there.
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace kb::gui
