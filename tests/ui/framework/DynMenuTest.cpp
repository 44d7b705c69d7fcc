// Run-time menus: the command counter, items with their labels, pairs and key records, the
// merge of sub-menus, greying and its effect on accelerator tables built before and after,
// the window-list position, and the calls by name.

#include <gtest/gtest.h>

#include "platform/gui/Window.h"
#include "platform/os/StringModules.h"
#include "ui/framework/DynMenu.h"

namespace kb::ui {
namespace {

using core::Symbol;
using core::Value;

TEST(DynMenu, CounterStartsAfter5100AndWraps) {
    const uint32_t saved = menuIdCounter();
    setMenuIdCounter(kFirstMenuId);
    EXPECT_EQ(getNextMenuId(), 5101);
    setMenuIdCounter(25499);
    EXPECT_EQ(getNextMenuId(), 25500);
    EXPECT_EQ(getNextMenuId(), 5100);
    EXPECT_EQ(getNextMenuId(), 5101);
    setMenuIdCounter(saved);
}

TEST(DynMenu, ItemsRegisterLabelsPairsAndKeys) {
    DynMenu m;
    m.addItem(Symbol("FILEEXIT"), "&Programm-Ende");
    m.addItem(Symbol("EDITRECORD"), "Bearbeiten", "Satz bearbeiten", 113);
    m.addItem(Symbol("FILEEXIT"), "Noch einmal");
    const int exit = m.getIdByMethod(Symbol("FILEEXIT"));
    const int edit = m.getIdByMethod(Symbol("EDITRECORD"));
    EXPECT_EQ(m.hyperLabel(exit).name, Symbol("FILEEXIT"));
    EXPECT_EQ(m.hyperLabel(exit).description, "Programm-Ende");
    EXPECT_EQ(m.hyperLabel(edit).description, "Satz bearbeiten");
    // A duplicate gets a number of its own; the first pair is found.
    ASSERT_EQ(m.methodIds().size(), 3u);
    EXPECT_EQ(m.methodIds()[2].second, Symbol("FILEEXIT"));
    EXPECT_NE(m.methodIds()[2].first, exit);
    EXPECT_EQ(m.getIdByMethod(Symbol("NOWHERE")), 0);
    EXPECT_EQ(m.getMethodById(99999), Symbol());
    ASSERT_EQ(m.acceleratorKeys().size(), 1u);
    EXPECT_EQ(m.acceleratorKeys()[0], (MenuKeyRecord{113, edit, false, false, false}));
    EXPECT_EQ(m.entryCount(), 3u);
}

TEST(DynMenu, KeyRecordsCarryTheWindowsFlagBytes) {
    DynMenuAcceleratorKeys keys({{113, 5101, false, false, false},
                                 {65, 5102, true, true, false},
                                 {45, 5103, false, false, true}});
    ASSERT_EQ(keys.count(), 3u);
    EXPECT_EQ(keys.records()[0], (AccelRecord{0x01, 113, 5101}));
    EXPECT_EQ(keys.records()[1], (AccelRecord{0x0D, 65, 5102}));
    EXPECT_EQ(keys.records()[2], (AccelRecord{0x11, 45, 5103}));
    // No fixed capacity, and each build is a table of its own.
    for (int i = 0; i < 30; ++i) keys.addAccelerator(112, 6000 + i, false, false, false);
    auto first = keys.getAcceleratorHandle();
    auto second = keys.getAcceleratorHandle();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 33u);
    EXPECT_NE(first, second);
    EXPECT_EQ(keys.lastTable(), second);
    EXPECT_EQ(DynMenuAcceleratorKeys().getAcceleratorHandle(), nullptr);
}

TEST(DynMenu, DisablingDropsTheFirstKeyFromLaterTablesOnly) {
    gui::Window window;
    DynMenu m;
    m.addItem(Symbol("EDITRECORD"), "Bearbeiten", {}, 113);
    const int edit = m.getIdByMethod(Symbol("EDITRECORD"));
    m.addAcceleratorKey(114, edit, false, false, false);  // a second record of one command
    auto before = m.activateAcceleratorKeys(&window);
    EXPECT_EQ(window.accelerator(), before.get());
    EXPECT_EQ(before->keys().size(), 2u);
    m.disableItem(edit);
    EXPECT_FALSE(m.isItemEnabled(edit));
    ASSERT_EQ(m.acceleratorKeys().size(), 1u);
    EXPECT_EQ(m.acceleratorKeys()[0].vk, 114);
    auto after = m.activateAcceleratorKeys(&window);
    EXPECT_EQ(after->keys().size(), 1u);
    EXPECT_EQ(before->keys().size(), 2u);
    EXPECT_NE(after->resourceId(), before->resourceId());
    // Enabling again does not bring the record back; the pair stays.
    m.enableItem(edit);
    EXPECT_EQ(m.acceleratorKeys().size(), 1u);
    EXPECT_EQ(m.getIdByMethod(Symbol("EDITRECORD")), edit);
    // A value that is no number removes no record.
    m.disableItemValue(Value("EDITRECORD"));
    EXPECT_EQ(m.acceleratorKeys().size(), 1u);
}

// Built through the platform's menu, a run-time menu keeps its records and positions alike.
TEST(DynMenu, ThePlatformMenuCallsReachTheRunTimeMenu) {
    auto sub = std::make_shared<DynMenu>();
    sub->addItem(Symbol("EDITRECORD"), "Bearbeiten", {}, 113);
    const int edit = sub->getIdByMethod(Symbol("EDITRECORD"));
    DynMenu bar;
    gui::Menu& base = bar;
    base.appendItem(-1, {});
    base.appendSubMenu(sub, "&Fenster");
    EXPECT_EQ(bar.getIdByMethod(Symbol("EDITRECORD")), edit);
    ASSERT_EQ(bar.acceleratorKeys().size(), 1u);
    EXPECT_EQ(bar.autoUpdatePosition(), 1);  // the second entry lists the windows
    base.disableItem(edit);
    EXPECT_TRUE(bar.acceleratorKeys().empty());
}

TEST(DynMenu, SubMenusMergeOnceWhenAppended) {
    auto sub = std::make_shared<DynMenu>();
    sub->addItem(Symbol("EDITRECORD"), "Bearbeiten", {}, 113);
    auto inner = std::make_shared<DynMenu>();
    inner->addItem(Symbol("ADDRECORD"), "Neu", {}, 45, false, false, true);
    sub->appendItem(inner, "Innen");
    DynMenu bar;
    bar.appendItem(sub, "&Bearbeiten");
    sub->addItem(Symbol("LATE"), "Zu spät", {}, 116);
    ASSERT_EQ(bar.methodIds().size(), 2u);
    EXPECT_EQ(bar.methodIds()[0].second, Symbol("EDITRECORD"));
    EXPECT_EQ(bar.methodIds()[1].second, Symbol("ADDRECORD"));
    EXPECT_EQ(bar.acceleratorKeys().size(), 2u);
    EXPECT_EQ(bar.getIdByMethod(Symbol("LATE")), 0);
    EXPECT_EQ(sub->methodIds().size(), 3u);
    // The platform still finds the late item through the popup.
    EXPECT_NE(bar.menuGetId(Symbol("LATE")), 0);
}

TEST(DynMenu, TheWindowListPositionFollowsTheCaptions) {
    DynMenu bar;
    for (const char* c : {"&Datei", "&Bearbeiten", "&Ansicht", "&Listen"})
        bar.appendItem(std::make_shared<DynMenu>(), c);
    auto windows = std::make_shared<DynMenu>();
    windows->addItem(Symbol("A"), "Eins");
    windows->addItem(Symbol("CLOSEALL"), "Alle Fenster schließen");
    bar.appendItem(windows, "&Fenster");
    EXPECT_EQ(bar.autoUpdatePosition(), 4);
    EXPECT_EQ(bar.windowListPopup(), windows.get());
    // A command item's caption counts inside its own popup.
    EXPECT_EQ(windows->autoUpdatePosition(), 1);
    // A separator's caption is no text; a later match takes the position anew.
    bar.appendItem(-1);
    bar.appendItem(std::make_shared<DynMenu>(), "Window tools");
    EXPECT_EQ(bar.autoUpdatePosition(), 6);
    EXPECT_EQ(bar.entryCount(), 7u);
}

TEST(DynMenu, CalledByName) {
    auto window = std::make_shared<gui::Window>();
    auto m = std::make_shared<DynMenu>();
    EXPECT_TRUE(m->respondsTo(Symbol("ACTIVATEACCELERATORKEYS")));
    // Without key records: an accelerator without a table.
    Value empty = m->send(Symbol("ACTIVATEACCELERATORKEYS"), {Value(window)});
    ASSERT_TRUE(empty.isObject());
    EXPECT_EQ(std::dynamic_pointer_cast<DynMenuAccelerator>(empty.asObject())->table(), nullptr);
    m->send(Symbol("ADDITEM"),
            {Value(Symbol("EDITRECORD")), Value("Bearbeiten"), Value(), Value(113)});
    const int id = m->getIdByMethod(Symbol("EDITRECORD"));
    EXPECT_EQ(m->send(Symbol("GETMETHODBYID"), {Value(id)}).asSymbol(), Symbol("EDITRECORD"));
    m->send(Symbol("APPENDITEM"), {Value(-1)});
    m->send(Symbol("APPENDITEM"), {Value(std::make_shared<DynMenu>()), Value("Fenster")});
    EXPECT_EQ(m->autoUpdatePosition(), 2);
    Value built = m->send(Symbol("ACTIVATEACCELERATORKEYS"), {Value(window)});
    EXPECT_EQ(window->accelerator(), built.asObject().get());
    EXPECT_EQ(window->accelerator()->keys().size(), 1u);
    m->send(Symbol("DISABLEITEM"), {Value(id)});
    EXPECT_TRUE(m->acceleratorKeys().empty());
}

TEST(DynMenu, TheMenuCaptionsFollowTheLoadedLanguageModule) {
    DynMenu m;
    EXPECT_EQ(menuTextModule(), core::germanModule());
    EXPECT_EQ(menuResString(5488, "x"), "&Bearbeiten");
    EXPECT_EQ(menuResString(64999, "Vorgabe"), "Vorgabe");
    ASSERT_TRUE(os::loadLibraryModule(KB_SOURCE_DIR "/resources/strings/Italian.txt"));
    EXPECT_EQ(menuResString(5488, "x"), "&Modifica");
    core::stringTable().setLibraryModule(nullptr);
    checkMenuLangHandle();
    EXPECT_EQ(menuTextModule(), core::germanModule());
}

}  // namespace
}  // namespace kb::ui
