// A window class that states its methods one line each and is called by name, as menus,
// owner hooks and buttons call windows.

#include <QPushButton>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/Error.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "support/ErrorRecorder.h"

namespace kb::gui {
namespace {

const DialogTemplate& keyTemplate() {
    static DialogTemplate t = *DialogTemplate::loadFile(test::dialogFolder() + "/KEYFORM.dlg");
    return t;
}

// Each method stands for another kind of call by name: a text argument, a text result, numbers
// with defaults, an object argument, and a plain command.
class BoundForm : public DialogWindow {
    KB_OBJECT(BoundForm)
  public:
    explicit BoundForm(Window* owner) : DialogWindow(owner, keyTemplate(), false) {}

    void setText(std::string_view text) { control(101)->setTextValue(std::string(text)); }
    std::string text() const { return control(101)->textValue(); }
    // The wrapped position is stored, not just answered: from 1, twelve steps with wrap give 13
    // and leave 3.
    int64_t moveBy(int64_t steps, bool wrap) {
        position_ += steps;
        return wrap ? position_ %= 10 : position_;
    }
    // True for another form, false for a null pointer or the form itself. The null check makes an
    // omitted argument harmless.
    bool takeOwner(std::shared_ptr<DialogWindow> form) { return form && form.get() != this; }
    void save() { ++saves; }
    int saves = 0;

  private:
    int64_t position_ = 0;
};
// Values after the method's name are the defaults for arguments left out: MOVEBY alone means
// moveBy(1, false).
KB_DEFINE_CLASS(BoundForm, DialogWindow, KB_METHOD(BoundForm, setText), KB_METHOD(BoundForm, text),
                KB_METHOD(BoundForm, moveBy, 1, false), KB_METHOD(BoundForm, takeOwner),
                KB_METHOD(BoundForm, save))

TEST(MethodBinding, AWindowIsCalledByNameWithTypedArguments) {
    auto form = makeWindow<BoundForm>(nullptr);
    auto other = makeWindow<BoundForm>(nullptr);
    form->show();
    kb::test::ErrorRecorder errors;

    EXPECT_TRUE(form->send("SETTEXT", {core::Value("Baustelle")}).isNil());
    EXPECT_EQ(form->send("TEXT").asString(), "Baustelle");
    EXPECT_EQ(form->send("MOVEBY").asNumber(), 1);  // both defaults
    EXPECT_EQ(form->send("MOVEBY", {core::Value(12), core::Value(true)}).asNumber(), 3);
    EXPECT_TRUE(form->send("TAKEOWNER", {core::Value(other)}).asLogical());
    EXPECT_FALSE(form->send("TAKEOWNER").asLogical());    // NIL: a null window
    form->controlAs<PushButton>(104)->button()->click();  // the SAVE button reaches save()
    EXPECT_EQ(form->saves, 1);
    // The recorder has been running since before the first call, so this covers the omitted
    // arguments too.
    EXPECT_TRUE(errors.errors.empty());
}

TEST(MethodBinding, AWindowAnswersItsOwnerByName) {
    auto owner = makeWindow<BoundForm>(nullptr);
    auto owned = makeWindow<BoundForm>(owner.get());
    // The answer is the same object as the owner, not a copy; a window without an owner answers
    // NIL.
    EXPECT_EQ(owned->send("OWNER").asObject(), owner);
    EXPECT_TRUE(owner->send("OWNER").isNil());
}

TEST(MethodBinding, WrongArgumentTypesGiveTheArgumentError) {
    auto form = makeWindow<BoundForm>(nullptr);
    form->show();
    // Sets a known text, so that a call wrongly let through would show at the end.
    form->send("SETTEXT", {core::Value("kept")});
    struct Case {
        const char* method;
        std::vector<core::Value> args;
        int argNum;
    };
    // A valid object of a class that is not a window, so the error comes from its type and not
    // from a missing object.
    auto notAForm = std::make_shared<core::ErrorObject>(core::Error{});
    // Nothing is converted: the text "3" is no number and the number 1 is no logical value. 1e300
    // is a number but does not fit into int64_t. argNum counts from 1, so the bad second argument
    // of MOVEBY is reported as 2.
    const Case cases[] = {
        {"SETTEXT", {core::Value(5)}, 1},
        {"MOVEBY", {core::Value("3")}, 1},
        {"MOVEBY", {core::Value(1), core::Value(1)}, 2},
        {"MOVEBY", {core::Value(1e300)}, 1},
        {"TAKEOWNER", {core::Value(notAForm)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // A fresh recorder for each case, so that exactly one error can be expected.
        kb::test::ErrorRecorder errors;
        EXPECT_TRUE(form->send(c.method, core::Args(c.args)).isNil());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].genCode, core::kGenArg);
        EXPECT_EQ(errors.errors[0].argNum, c.argNum);
        EXPECT_EQ(errors.errors[0].operation, "BOUNDFORM:" + core::Symbol(c.method).name());
    }
    EXPECT_EQ(form->send("TEXT").asString(), "kept");  // nothing was called with a bad argument
    // One step from 0 gives 1, so none of the refused MOVEBY calls moved the position, not even
    // the one whose first argument was good.
    EXPECT_EQ(form->send("MOVEBY").asNumber(), 1);
}

}  // namespace
}  // namespace kb::gui
