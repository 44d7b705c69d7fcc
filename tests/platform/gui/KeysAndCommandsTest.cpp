/*
 * Checks the way from a key, button or menu item to a method called by name. A control's own key
 * table is asked before the form's, and Enter and Esc have default meanings that a key table can
 * replace; a command the form does not know goes on to its owner, and the shell can create a
 * window class of that name. The test classes write each call into one shared journal, so the
 * tests compare which methods ran and in what order. The last test covers the shell's child
 * windows, status bar and window list.
 */
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/StatusBar.h"

namespace kb::gui {
namespace {

// Wraps a C++ callable as a code block, so that a test can pass a lambda where a core::Value
// holding a block is expected.
class LambdaBlock : public core::CodeBlock {
  public:
    explicit LambdaBlock(std::function<core::Value(core::Args)> f) : f_(std::move(f)) {}
    core::Value eval(core::Args args) const override { return f_(args); }

  private:
    std::function<core::Value(core::Args)> f_;
};

// The template is read on the first call and then shared by the forms made from it.
const DialogTemplate& keyTemplate() {
    static DialogTemplate t = *DialogTemplate::loadFile(test::dialogFolder() + "/KEYFORM.dlg");
    return t;
}

// The journal outlives a single test, so the fixture empties it in SetUp.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class KeyForm : public DialogWindow {
    KB_OBJECT(KeyForm)
  public:
    KeyForm(Window* owner, bool modal) : DialogWindow(owner, keyTemplate(), modal) {}
    // Records the call before ending the dialog, so the journal shows which method set the result.
    void okButton() {
        journal().push_back("OKBUTTON");
        endDialog(IDOK);
    }
    void cancelButton() {
        journal().push_back("CANCELBUTTON");
        endDialog(IDCANCEL);
    }
    void save() { journal().push_back("SAVE"); }
};
// The methods listed here can be called by name, in upper case: okButton answers to "OKBUTTON".
KB_DEFINE_CLASS(KeyForm, DialogWindow, KB_METHOD(KeyForm, okButton),
                KB_METHOD(KeyForm, cancelButton), KB_METHOD(KeyForm, save))

// A form without CANCELBUTTON: Esc ends it.
class PlainForm : public DialogWindow {
    KB_OBJECT(PlainForm)
  public:
    explicit PlainForm(Window* owner) : DialogWindow(owner, keyTemplate(), false) {}
};
KB_DEFINE_CLASS(PlainForm, DialogWindow)

class Shell : public ShellWindow {
    KB_OBJECT(Shell)
  public:
    void searchX() { journal().push_back("SHELL:SEARCHX"); }
    void print() { journal().push_back("SHELL:PRINT"); }
};
// Neither method exists in KeyForm, so a SHELL: entry in the journal shows that a command was
// passed on to the owner.
KB_DEFINE_CLASS(Shell, ShellWindow, KB_METHOD(Shell, searchX), KB_METHOD(Shell, print))

// Created by name when a command names it.
class CreatedByCommand : public DataWindow {
    KB_OBJECT(CreatedByCommand)
  public:
    // The first argument is the owner. No argument, or an object that is not a window, gives a
    // null owner.
    explicit CreatedByCommand(core::Args args)
        : DataWindow(args.empty() ? nullptr : dynamic_cast<Window*>(args[0].asObject().get()),
                     keyTemplate()) {}
};
KB_DEFINE_CLASS(CreatedByCommand, DataWindow)

class KeysAndCommands : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
};

TEST_F(KeysAndCommands, F12EscAndEnterFromTheKeyTableAndTheDefaultButton) {
    auto form = makeWindow<KeyForm>(nullptr, false);
    form->show();
    QWidget* edit = form->control(101)->widget();

    // F12 bound to a block that gets the focused control and calls its owner's OKBUTTON.
    Control* seen = nullptr;
    // The block writes to the local variable seen, so the test can tell which control was handed
    // over as the first argument.
    form->setKey(VK_F12, core::Value(std::make_shared<LambdaBlock>([&](core::Args a) {
                     seen = a.empty() ? nullptr : dynamic_cast<Control*>(a[0].asObject().get());
                     if (seen) seen->owner()->send("OKBUTTON");
                     return core::Value();
                 })));
    test::keyDown(edit, VK_F12);
    EXPECT_TRUE(journal().empty()) << "key tables act on key release";
    test::keyUp(edit, VK_F12);
    EXPECT_EQ(seen, form->control(101));
    EXPECT_EQ(journal(), (std::vector<std::string>{"OKBUTTON"}));
    // Not with Ctrl held.
    test::pressKey(edit, VK_F12, Qt::ControlModifier);
    EXPECT_EQ(journal().size(), 1u);

    // Enter presses the default button, Esc calls CANCELBUTTON.
    form->show();
    // The Enter key ends the dialog through OKBUTTON, yet the Esc after it still reaches
    // CANCELBUTTON without another show(). The later call decides the result, hence IDCANCEL
    // below.
    test::pressKey(edit, VK_RETURN, Qt::NoModifier, "\r");
    test::pressKey(edit, VK_ESCAPE);
    EXPECT_EQ(journal(), (std::vector<std::string>{"OKBUTTON", "OKBUTTON", "CANCELBUTTON"}));
    EXPECT_EQ(form->result(), IDCANCEL);

    // Enter in a multi-line edit makes a new line instead.
    form->show();
    test::pressKey(form->control(102)->widget(), VK_RETURN, Qt::NoModifier, "\r");
    // Still three entries, so the default button was not pressed; the key split the text into two
    // lines.
    EXPECT_EQ(journal().size(), 3u);
    EXPECT_EQ(form->controlAs<MultiLineEdit>(102)->lineCount(), 2);

    // A control's own key table comes first.
    int ownCalls = 0;
    // The form's F12 block is still bound. The journal staying at three entries shows that the
    // control's binding runs instead of it, not in addition to it.
    form->control(101)->setKey(VK_F12, KeyBinding{{}, [&](Control*) { ++ownCalls; }});
    test::pressKey(edit, VK_F12);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(journal().size(), 3u);
}

TEST_F(KeysAndCommands, EscAndEnterBoundInTheKeyTableActOnRelease) {
    auto form = makeWindow<KeyForm>(nullptr, false);
    form->show();
    auto call = [&](const char* method) {
        // The binding writes "key ..." before it sends the method, so the journal tells a call
        // through the key table from one by the default button. method is captured by value
        // because the parameter is gone when the key arrives.
        return KeyBinding{{}, [&, method](Control* c) {
                              journal().push_back(std::string("key ") + method);
                              c->owner()->send(method);
                          }};
    };
    form->setKey(VK_F12, call("OKBUTTON"));
    form->setKey(VK_ESCAPE, call("CANCELBUTTON"));
    form->setKey(VK_RETURN, call("SAVE"));
    QWidget* edit = form->control(101)->widget();
    test::keyDown(edit, VK_RETURN, Qt::NoModifier, "\r");
    test::keyDown(edit, VK_ESCAPE);
    EXPECT_TRUE(journal().empty()) << "the bindings replace the default button and Esc-close";
    test::keyUp(edit, VK_RETURN);
    test::keyUp(edit, VK_ESCAPE);
    // The form's bindings still work after CANCELBUTTON has ended the dialog.
    test::pressKey(edit, VK_F12);
    EXPECT_EQ(journal(), (std::vector<std::string>{"key SAVE", "SAVE", "key CANCELBUTTON",
                                                   "CANCELBUTTON", "key OKBUTTON", "OKBUTTON"}));
}

TEST_F(KeysAndCommands, EscEndsAWindowWithoutCancelButton) {
    auto form = makeWindow<PlainForm>(nullptr);
    form->show();
    ASSERT_FALSE(form->isHidden());
    // Esc finds no CANCELBUTTON among the form's methods, so it hides the window itself.
    test::pressKey(form->control(101)->widget(), VK_ESCAPE);
    EXPECT_TRUE(form->isHidden());
    // With Esc-closing switched off, the same key must leave the window open.
    form->setEscKeyClose(false);
    form->show();
    test::pressKey(form->control(101)->widget(), VK_ESCAPE);
    EXPECT_FALSE(form->isHidden());
}

TEST_F(KeysAndCommands, ModalDialogRunsThroughTheHookAndGivesItsResult) {
    auto form = makeWindow<KeyForm>(nullptr, true);
    // The hook takes the place of the modal loop: it plays the user while show() is still running.
    // Enter leads to okButton and endDialog(IDOK), and the hook hands back the dialog's result.
    test::ScopedModalHook hook([&](ModalRequest& r) {
        EXPECT_EQ(r.window, form.get());
        EXPECT_EQ(r.kind, "KEYFORM");
        EXPECT_EQ(r.caption, "Tasten");
        // The user presses Enter in the edit: the default button's method ends the dialog.
        test::pressKey(form->control(101)->widget(), VK_RETURN, Qt::NoModifier, "\r");
        return r.dialog->result();
    });
    form->show(SHOW_CENTERED);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(form->result(), IDOK);
    EXPECT_EQ(journal(), (std::vector<std::string>{"OKBUTTON"}));
}

TEST_F(KeysAndCommands, ButtonsCallMethodsByNameAndUnknownOnesReachTheOwner) {
    auto shell = makeWindow<Shell>();
    // The shell is the form's owner and so the next to be asked when the form lacks a method.
    auto form = makeWindow<KeyForm>(shell.get(), false);
    form->controlAs<PushButton>(104)->button()->click();  // SAVE: the form's own method
    form->controlAs<PushButton>(103)
        ->button()
        ->click();  // SEARCHX: the form has none, the shell has
    EXPECT_EQ(journal(), (std::vector<std::string>{"SAVE", "SHELL:SEARCHX"}));
    // A disabled button does nothing.
    form->control(104)->disable();
    form->controlAs<PushButton>(104)->click();
    EXPECT_EQ(journal().size(), 2u);
}

// Builds two top-level menus, with a nested one inside the first. Each command has a number and a
// symbol; PRINT is registered twice, as 101 and 302, for the lookup by symbol, and 301 has a
// symbol that no class or method answers to.
std::shared_ptr<Menu> buildMenu() {
    auto root = std::make_shared<Menu>();
    auto file = std::make_shared<Menu>();
    file->appendItem(100, "&Speichern\tCtrl+S");
    file->registerItem(100, "SAVE");
    file->appendSeparator();
    file->appendItem(101, "&Drucken");
    file->registerItem(101, "PRINT");
    auto window = std::make_shared<Menu>();
    window->appendItem(200, "&Nebeneinander");
    window->registerItem(200, "ARRANGE");
    auto sub = std::make_shared<Menu>();
    sub->appendItem(300, "Neu");
    sub->registerItem(300, "CREATEDBYCOMMAND");
    sub->appendItem(301, "Unbekannt");
    sub->registerItem(301, "NOSUCHCOMMAND");
    sub->appendItem(302, "Drucken (zweites)");
    sub->registerItem(302, "PRINT");
    file->appendSubMenu(sub, "&Weitere");
    root->appendSubMenu(file, "&Datei");
    root->appendSubMenu(window, "&Fenster");
    // This menu also takes the list of the shell's child windows, which is refreshed whenever it
    // is about to show.
    root->setAutoUpdate(window.get());
    return root;
}

TEST_F(KeysAndCommands, MenuCommandsReachMethodsByNameAndFallToTheOwner) {
    // Command 300 can create the class by its name only once the class is registered.
    registerWindowClass<CreatedByCommand>();
    auto shell = makeWindow<Shell>();
    auto menu = buildMenu();
    shell->setMenu(menu);
    EXPECT_EQ(shell->mainWindow()->menuBar()->actions().size(), 2);

    EXPECT_EQ(menu->menuGetId("PRINT"), 101);  // depth first: the first item with the symbol
    EXPECT_EQ(menu->menuGetId("CREATEDBYCOMMAND"), 300);
    EXPECT_EQ(menu->menuGetId("NOTTHERE"), 0);
    EXPECT_EQ(menu->command(302), core::Symbol("PRINT"));

    // A data window child of the shell with the same menu: its own method first, else the shell.
    auto child = makeWindow<KeyForm>(shell.get(), false);
    // The form now receives the menu's commands: SAVE (100) stops at its own method, PRINT (101)
    // passes on to the shell.
    child->setMenu(menu);
    EXPECT_TRUE(menu->trigger(100));
    EXPECT_TRUE(menu->trigger(101));
    EXPECT_EQ(journal(), (std::vector<std::string>{"SAVE", "SHELL:PRINT"}));
    menu->disableItem(100);
    EXPECT_FALSE(menu->isItemEnabled(100));
    // A disabled item answers false and runs nothing, so it must be enabled again before the
    // accelerator below uses the same command.
    EXPECT_FALSE(menu->trigger(100));
    menu->enableItem(100);

    // The accelerator Ctrl+S finds the item's command; the shell's accelerator serves its children.
    child->setAccelerator(std::make_shared<Accelerator>(
        std::vector<AcceleratorKey>{{FVIRTKEY | FCONTROL, 'S', 100}}));
    // Ctrl+S matches the accelerator entry, which gives command 100, and the menu translates that
    // into SAVE.
    test::pressKey(child->control(101)->widget(), 'S', Qt::ControlModifier);
    EXPECT_EQ(journal().back(), "SAVE");
    EXPECT_EQ(Accelerator::keyText({FVIRTKEY | FCONTROL, 'S', 100}), "Ctrl+S");

    // An unknown command: the shell creates a class of that name and shows it as its child.
    shell->setMenu(menu);
    EXPECT_TRUE(menu->trigger(300));
    // The count is 1 although the KeyForm belongs to the shell too: that one is a dialog and not
    // among the child windows.
    ASSERT_EQ(shell->childWindows().size(), 1u);
    EXPECT_TRUE(shell->childWindows()[0]->isInstanceOf("CREATEDBYCOMMAND"));
    EXPECT_FALSE(menu->trigger(301));  // no method, no class
}

TEST_F(KeysAndCommands, ShellChildrenStatusBarAndWindowList) {
    auto shell = makeWindow<Shell>();
    shell->show();
    shell->enableStatusBar();
    auto a = makeWindow<DataWindow>(shell.get(), keyTemplate());
    auto b = makeWindow<DataWindow>(shell.get(), keyTemplate());
    // A data window with a shell as its owner becomes a child without being told so.
    EXPECT_EQ(a->placement(), DataWindow::Placement::Child);
    a->setCaption("Erstes");
    b->setCaption("Zweites");
    a->show();
    b->show();
    EXPECT_EQ(shell->childWindows(), (std::vector<Window*>{a.get(), b.get()}));
    shell->activateChild(a.get());
    EXPECT_EQ(shell->activeChild(), a.get());
    shell->arrangeChildren(2);
    shell->arrangeChildren(1);
    // The message is given to the child and appears in the shell's status bar.
    a->statusMessage("Satz gespeichert");
    EXPECT_EQ(shell->statusBar()->message(), "Satz gespeichert");
    auto menu = buildMenu();
    shell->setMenu(menu);
    // The second top-level item is the window menu, the one set to update itself.
    QMenu* windowMenu = menu->items()[1].sub->qmenu();
    // The menu is never opened here, so the signal that refreshes its list is emitted by hand.
    emit windowMenu->aboutToShow();
    QStringList texts;
    for (QAction* act : windowMenu->actions()) texts << act->text();
    EXPECT_EQ(texts, (QStringList{"&Nebeneinander", "1 Erstes", "2 Zweites"}));
    a->hide();
    emit windowMenu->aboutToShow();
    // A hidden child leaves the list: the menu's own item and "2 Zweites" or its successor remain,
    // two actions instead of three.
    EXPECT_EQ(windowMenu->actions().size(), 2);
    a->show();
    // Releasing the test's pointer destroys the window, which must also take it off the shell's
    // list.
    b.reset();
    EXPECT_EQ(shell->childWindows(), (std::vector<Window*>{a.get()}));
    shell->hide();
}

}  // namespace
}  // namespace kb::gui
