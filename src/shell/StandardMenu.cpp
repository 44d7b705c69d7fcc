/*
 * Fills the standard popups and a standard bar while they are constructed, so a finished object
 * needs no further set-up. An item joins a command symbol to a caption looked up by number
 * together with a German text, and sometimes to a key. Popups that contain others create them
 * directly and hand down the owner alone, so an extra argument affects only the class it was given
 * to.
 */
#include "shell/StandardMenu.h"

#include "platform/gui/GuiTypes.h"

namespace kb::shell {

using core::Symbol;
using core::Value;
using ui::menuResString;

KB_DEFINE_CLASS(StdModifyMenu, ui::DynMenu)
KB_DEFINE_CLASS(StdWindowMenu, ui::DynMenu)
KB_DEFINE_CLASS(StdToolsMenu, ui::DynMenu)
KB_DEFINE_CLASS(StdFileMenu, ui::DynMenu)
KB_DEFINE_CLASS(StdHelpMenu, ui::DynMenu)
KB_DEFINE_CLASS(StdMainMenu, ui::DynMenu)

namespace {
void add(ui::DynMenu& m, const char* command, int id, const char* text, int vk = 0,
         bool alt = false) {
    m.addItem(Symbol(command), menuResString(id, text), {}, vk, false, false, alt);
}
}  // namespace

StdModifyMenu::StdModifyMenu(core::Args) {
    // CUT, COPY and PASTE name their keys only in the caption after the tab; no key code is passed
    // for them, unlike F2 and Alt+Insert below.
    add(*this, "CUT", 5634, "Ausschneiden\tStrg+X");
    add(*this, "COPY", 5633, "&Kopieren\tStrg+C");
    add(*this, "PASTE", 5635, "Einfügen\tStrg+V");
    appendItem(-1);
    add(*this, "EDITRECORD", 5494, "Bearbeiten", gui::VK_F2);
    add(*this, "ADDRECORD", 5499, "Neuen Satz", gui::VK_INSERT, true);
    add(*this, "DELETERECORD", 5500, "Satz löschen");
    appendItem(-1);
    add(*this, "PRINT", 5496, "Fenster drucken");
}

StdWindowMenu::StdWindowMenu(core::Args) {
    add(*this, "WINDOWCASCADE", 5502, "Überlappend");
    add(*this, "WINDOWTILE", 5498, "Nebeneinander");
    add(*this, "WINDOWICON", 5501, "Symbole anordnen");
    add(*this, "CLOSEALLCHILDREN", 5493, "Alle Fenster schließen");
}

StdToolsMenu::StdToolsMenu(core::Args args) {
    const Value& report = core::argAt(args, 1);
    add(*this, "EXECUTESCRIPT", 5485, "Skript ausführen...");
    add(*this, "DBUWINDOW", 5477, "DBF-Datei bearbeiten...");
    // The type is tested before the value, so an extra of another type counts as off and the item
    // is left out.
    if (report.isLogical() && report.asLogical())
        add(*this, "EDITREPORT", 5478, "Druck-Definition ändern...");
}

StdFileMenu::StdFileMenu(core::Args args) {
    const core::Args owner = menuOwnerArgs(args);
    const Value& extra = core::argAt(args, 1);
    // An extra object that is not a menu casts to null and is treated like a missing one.
    std::shared_ptr<gui::Menu> tools =
        extra.isObject() ? std::dynamic_pointer_cast<gui::Menu>(extra.asObject()) : nullptr;
    add(*this, "DRUCKEREINSTELLUNGEN", 5479, "Drucker-Einstellungen...");
    add(*this, "EINSTELLUNGEN", 5480, "Einstellungen");
    add(*this, "SYSTEMEINSTELLUNGEN", 5486, "System-Einstellungen...");
    appendItem(-1);
    add(*this, "REORG", 5483, "Reorganisieren der Datenbanken");
    add(*this, "SAVEDB", 5484, "Sichern der Datenbanken...");
    add(*this, "RESTOREDB", 5487, "Zurückspielen der Datenbanken...");
    appendItem(-1);
    // The default popup gets the owner without a report switch, so it comes without EDITREPORT.
    if (!tools) tools = std::make_shared<StdToolsMenu>(owner);
    appendItem(std::move(tools), menuResString(5481, "Hilfsmittel"));
    appendItem(-1);
    add(*this, "FILEEXIT", 5492, "&Programm beenden\tAlt+F4");
}
StdHelpMenu::StdHelpMenu(core::Args) {
    add(*this, "ABOUT", 5497, "Info über...");
}

StdMainMenu::StdMainMenu(core::Args args) {
    const core::Args owner = menuOwnerArgs(args);
    // With the owner as its only argument the file popup builds its own "Hilfsmittel" popup.
    appendItem(std::make_shared<StdFileMenu>(owner), menuResString(5489, "&Datei"));
    appendItem(std::make_shared<StdModifyMenu>(owner), menuResString(5488, "&Bearbeiten"));
    appendItem(std::make_shared<StdWindowMenu>(owner), menuResString(5490, "&Fenster"));
    appendItem(std::make_shared<StdHelpMenu>(owner), menuResString(5491, "&Hilfe"));
}

}  // namespace kb::shell
