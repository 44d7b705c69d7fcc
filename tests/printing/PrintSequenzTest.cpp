// The printer control sequence dialog: composing and reading control strings as a table (each
// language, pitch and page length, the older raw-character form), and OK and Abbrechen on a
// target edit offscreen, with a screenshot.

#include "printing/PrintSequenz.h"

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogTemplate.h"

#include <QRadioButton>

namespace kb::printing {
namespace {

using core::Value;

// The first test turns printer settings into control text and back without a window; the other
// runs the same conversion through the dialog. The dialog's only input and output is the value of
// a target edit on an owner window: the fixture builds that owner, open() hands both to the
// dialog, and run() with click() from the base fixture drives it modally. The escapes are plain
// text, a backslash followed by three decimal digits, and not control bytes. Each PCL text
// composed here starts with this prefix.
const std::string kPclStart = "\\027(10U\\027&l0L";

TEST(PrintSequenzStrings, EachLanguagePitchAndPageLengthRoundTrips) {
    struct Case {
        const char* type;
        int cpi, lines;
        std::string text;
        int readCpi;  // 15 and 17 share a text in PCL and IBM
    };
    // Page lengths that equal a pitch code show that position matters. ESCP 15 cpi with 15 lines
    // ends in \067\015, and a reader taking any \015 as the pitch would answer 17. Likewise the
    // last \018 of IBMPRO 12 is its page length, while \018 alone is 10 cpi. Zero lines adds no
    // page length at all.
    const Case cases[] = {
        {"PCL", 10, 0, kPclStart + "\\027&k0S", 10},
        {"PCL", 12, 66, kPclStart + "\\027&k4S\\027&l66P", 12},
        {"PCL", 15, 0, kPclStart + "\\027&k2S", 17},
        {"PCL", 17, 72, kPclStart + "\\027&k2S\\027&l72P", 17},
        {"ESCP", 10, 0, "\\027\\079\\027\\080\\018", 10},
        {"ESCP", 12, 66, "\\027\\079\\027\\077\\018\\027\\067\\066", 12},
        {"ESCP", 15, 15, "\\027\\079\\027\\103\\018\\027\\067\\015", 15},
        {"ESCP", 17, 92, "\\027\\079\\027\\080\\015\\027\\067\\092", 17},
        {"IBMPRO", 10, 0, "\\018", 10},
        {"IBMPRO", 12, 18, "\\027\\058\\027\\067\\018", 12},
        {"IBMPRO", 15, 0, "\\015", 17},
        {"IBMPRO", 17, 99, "\\015\\027\\067\\099", 17},
    };
    for (const Case& c : cases) {
        const std::string text = sequenzToString({c.type, c.cpi, c.lines});
        EXPECT_EQ(text, c.text) << c.type << " " << c.cpi << " " << c.lines;
        const PrintSequenzValues back = sequenzFromString(text);
        EXPECT_EQ(back.type, c.type) << text;
        EXPECT_EQ(back.cpi, c.readCpi) << text;
        EXPECT_EQ(back.lines, c.lines) << text;
    }
    // Without a type the result is empty, whatever the pitch and the lines.
    EXPECT_EQ(sequenzToString({"", 12, 66}), "");
    EXPECT_EQ(sequenzToString({"ESCP", 16, 0}), "\\027\\079");  // no pitch text for 16

    // Read only: an empty text, ESC @ alone, the raw-character page length of older strings.
    const std::pair<std::string, PrintSequenzValues> reads[] = {
        {"", {"PCL", 10, 0}},
        {"\\027@", {"ESCP", 10, 0}},
        {"\\027\\079\\027\\077\\018\\027\\067B", {"ESCP", 12, 66}},
        {"\\018\\027\\067H", {"IBMPRO", 10, 72}},
        {"\\027\\067", {"ESCP", 10, 0}},
        {kPclStart + "\\027&lP", {"PCL", 10, 0}},
    };
    // In the older form the character's own code is the length: B is 66 and H is 72. A length
    // command without a value reads as 0 lines.
    for (const auto& [text, v] : reads) {
        const PrintSequenzValues back = sequenzFromString(text);
        EXPECT_EQ(back.type, v.type) << text;
        EXPECT_EQ(back.cpi, v.cpi) << text;
        EXPECT_EQ(back.lines, v.lines) << text;
    }
}

class PrintSequenzDialog : public kb::test::PrinterDialogFixture {
  protected:
    // The base SetUp goes first because it registers the dialog classes that open() creates by
    // name. The template is static, so it is loaded once and reused by later tests.
    void SetUp() override {
        PrinterDialogFixture::SetUp();
        static gui::DialogTemplate t =
            *gui::DialogTemplate::loadFile(gui::test::dialogFolder() + "/KEYFORM.dlg");
        owner = std::make_shared<gui::DialogWindow>(nullptr, t, false);
        owner->create();
        target = owner->control(101);
        ASSERT_TRUE(target);
    }
    // The dialog takes the edit as a shared object, but target is a raw pointer, so the owning
    // pointer is looked up among the owner's controls.
    std::shared_ptr<PrintSequenz> open() {
        core::ObjectPtr edit;
        for (const auto& c : owner->controls())
            if (c.get() == target) edit = c;
        const Value args[] = {Value(core::ObjectPtr(owner)), Value(edit)};
        return std::dynamic_pointer_cast<PrintSequenz>(
            core::ClassRegistry::instance().create("PRINTSEQUENZ", core::Args(args, 2)));
    }
    std::shared_ptr<gui::DialogWindow> owner;
    // Not owned: valid only as long as owner lives.
    gui::Control* target = nullptr;
};

TEST_F(PrintSequenzDialog, OkWritesTheComposedTextAndCancelLeavesTheTarget) {
    // An empty target shows PCL, 10 cpi, 0 lines; OK writes the PCL start and 10 cpi.
    target->setValue(Value(""));
    // The target must be filled before this call, since the controls already show its content
    // before the dialog runs.
    auto d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->control(PrintSequenz::kPrinterTyp)->value().asString(), "PCL");
    EXPECT_EQ(d->control(PrintSequenz::kFontSize)->value().asString(), "10");
    EXPECT_EQ(run(*d, [&] { click(*d, PrintSequenz::kOk); }), 1);
    EXPECT_EQ(target->value().asString(), kPclStart + "\\027&k0S");

    // ESC/P at 12 cpi and 66 lines is shown; the user picks IBM, 17 cpi and 70 lines.
    target->setValue(Value("\\027\\079\\027\\077\\018\\027\\067\\066"));
    d = open();
    EXPECT_EQ(d->control(PrintSequenz::kPrinterTyp)->value().asString(), "ESCP");
    EXPECT_EQ(d->control(PrintSequenz::kFontSize)->value().asString(), "12");
    EXPECT_EQ(d->control(PrintSequenz::kZeilenSeite)->textValue(), "66");
    EXPECT_EQ(run(*d,
                  [&] {
                      gui::test::saveScreenshot(d->widget(), "printsequenz");
                      static_cast<gui::RadioButton*>(d->control(PrintSequenz::kIbmPro))
                          ->button()
                          ->click();
                      // The pitch buttons have consecutive ids in the order 10, 12, 15, 17, so + 3
                      // is 17 cpi. The composed text could not tell it from 15, as IBM writes \015
                      // for both.
                      static_cast<gui::RadioButton*>(d->control(PrintSequenz::kCpi10 + 3))
                          ->button()
                          ->click();
                      d->control(PrintSequenz::kZeilenSeite)->setValue(Value(70.0));
                      // This proves that the new choices had reached the dialog, so the unchanged
                      // target afterwards is due to Abbrechen.
                      EXPECT_EQ(d->valuesToString(), "\\015\\027\\067\\070");
                      click(*d, PrintSequenz::kCancel);
                  }),
              2);
    EXPECT_EQ(target->value().asString(), "\\027\\079\\027\\077\\018\\027\\067\\066");
}

}  // namespace
}  // namespace kb::printing
