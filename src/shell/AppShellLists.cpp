// The list-window and selection commands: one behaviour each over a table of its commands.
#include <cerrno>

#include "appstate/EnhancedAppState.h"
#include "appstate/Lookups.h"
#include "appstate/RuntimeLibraries.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/zip/ZipClass.h"
#include "shell/AppShellSupport.h"
#include "shell/AppShellWindow.h"

namespace kb::shell {

using core::Value;

// Each command is used twice: openListWindow matches it against the incoming symbol and then
// creates the window class of that same name. A new row therefore needs a registered window class,
// and a KB_LIST_COMMAND entry in the window's class definition before it can be called by name.
const std::vector<ListCommand>& listCommands() {
    // Built once on the first call; openListWindow keeps a pointer into these rows while it works,
    // so the list must stay unchanged afterwards.
    static const std::vector<ListCommand> rows{
        {"POSBROWSER", "POS"},           {"DOKUMENTBROWSER", "DOKUMENT"},
        {"PERSONENBROWSER", "PERSONEN"}, {"SUBUNTERBROWSER", "SUBUNTER"},
        {"ARBABBROWSER", "ARBAB"},       {"ALLGEFBROWSER", "ALLGEF"},
        {"VERSCHBROWSER", "VERSCH"},     {"GEFAHRBROWSER", "GEFAHR"},
        {"FIRMABROWSER", "FIRMA"},       {"ARTTAETBROWSER", "ARTTAET"},
        {"BAUSTELLBROWSER", "BAUSTELL"}, {"KUNDENBROWSER", "KUNDEN"},
        {"ARBABGRBROWSER", "ARBABGR"},   {"LAERMESSBROWSER", "LAERMESS"},
        {"GEFSTOFFBROWSER", "GEFSTOFF"}, {"MASCHGERBROWSER", "MASCHGER"},
        {"SCHUTZABROWSER", "SCHUTZA"},   {"INFORMBROWSER", "INFORM"},
        {"FIRMKATBROWSER", "FIRMKAT"},
    };
    return rows;
}

// A row carries everything that distinguishes one selection from another, so openSelection needs
// no case per table. Caption and heading are pairs of string-table id and German text, both handed
// to resString.
const std::vector<SelectionCommand>& selectionCommands() {
    using C = SelectionCriterion;
    // The order inside the criteria braces is the order in which the dialog receives them:
    // VERSCHSELEKTION adds the type first, then the firm category, then the SYSTEM mark. Empty
    // braces add no criterion.
    static const std::vector<SelectionCommand> rows{
        {"POSSELEKTION",
         "POS",
         1279,
         "Auswahl Sicherheitspläne",
         {C::FirmKat, C::System},
         1292,
         "Sicherheits-Pläne"},
        {"PERSONENSELEKTION", "PERSONEN", 1284, "Auswahl Personen", {}, 1184, "Personen"},
        {"SUBUNTERSELEKTION",
         "SUBUNTER",
         1286,
         "Auswahl Sub-Unternehmen",
         {},
         1226,
         "Subunternehmen"},
        {"ARBABSELEKTION",
         "ARBAB",
         1278,
         "Auswahl Arbeitsabschnitte",
         {C::FirmKat, C::System},
         1048,
         "Arbeitsabschnitte"},
        {"ALLGEFSELEKTION",
         "ALLGEF",
         1277,
         "Auswahl Allgemeine Gefahren",
         {C::FirmKat, C::System},
         1036,
         "Allgemeine Gefahren"},
        {"VERSCHSELEKTION",
         "VERSCH",
         1287,
         "Auswahl Verschiedenes",
         {C::VerschTyp, C::FirmKat, C::System},
         1250,
         "Verschiedenes"},
        {"GEFAHRSELEKTION",
         "GEFAHR",
         1282,
         "Auswahl Gefahren",
         {C::FirmKat, C::System},
         1290,
         "Gefahren"},
        {"FIRMASELEKTION", "FIRMA", 1280, "Auswahl Firmen", {C::FirmKat}, 1628, "Auftragnehmer"},
        {"SCHUTZASELEKTION",
         "SCHUTZA",
         1285,
         "Auswahl Schutz-Ausrüstungen",
         {},
         1291,
         "Schutz-Ausrüstungen"},
        {"INFORMSELEKTION",
         "INFORM",
         1283,
         "Auswahl Informationen",
         {C::InformTyp},
         1154,
         "Informationen"},
        {"FIRMKATSELEKTION",
         "FIRMKAT",
         1281,
         "Auswahl Firmen-Kategorien",
         {},
         1289,
         "Firmen-Kategorien"},
    };
    return rows;
}

// The arguments are positional, so an empty Value holds the caption's place wherever a lookup
// follows. FirmKat fills all five places, the two type criteria stop after the lookup in third
// place, and System gives the field alone.
std::vector<Value> selectionCriterionArguments(SelectionCriterion c, bool italian) {
    // Turns each choice into a two-element array, caption first and key second; this becomes the
    // lookup argument of the type criteria.
    auto pairs = [](const appstate::ChoiceArray& choices) {
        core::Array out;
        for (const auto& [caption, key] : choices)
            out.push_back(Value::array(core::Array{Value(caption), key}));
        return Value::array(std::move(out));
    };
    switch (c) {
        // The three equal symbols fill different places: the field, the lookup table and the value
        // field. Only the display field depends on the language.
        case SelectionCriterion::FirmKat:
            return {Value(core::Symbol("FIRMKAT")), Value(), Value(core::Symbol("FIRMKAT")),
                    Value(core::Symbol("FIRMKAT")),
                    Value(core::Symbol(italian ? "BESCHRI" : "BESCHRD"))};
        case SelectionCriterion::System:
            return {Value(core::Symbol("SYSTEM"))};
        case SelectionCriterion::VerschTyp:
            return {Value(core::Symbol("TYP")), Value(), pairs(appstate::getVerschTypArray())};
        case SelectionCriterion::InformTyp:
            return {Value(core::Symbol("TYP")), Value(), pairs(appstate::getInformTypArray())};
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

// A value that is not a logical counts as yes, so an omitted argument asks the question. The type
// is tested first, so asLogical is read only from a logical.
bool askedFor(const Value& v) {
    return !v.isLogical() || v.asLogical();
}

// Differs from askedFor just for values that are not logicals: an empty Value gives false here and
// true there.
bool explicitTrue(const Value& v) {
    return v.isLogical() && v.asLogical();
}

// Creating the server object does not prove that the table opened, so USED is asked afterwards,
// and any answer but a logical TRUE counts as a failure. On success the caller has to see that the
// table is closed again, either itself or through the window it passes it to.
core::ObjectPtr openTableShared(const char* table) {
    const Value args[] = {Value(), Value(true), Value(false)};
    core::ObjectPtr server =
        core::ClassRegistry::instance().create(core::Symbol(table), core::Args(args));
    if (server) {
        const Value used = server->sendIfDefined("USED");
        if (used.isLogical() && used.asLogical()) return server;
    }
    // The object exists but its table is not in use: it is cleaned up here because the caller gets
    // only null and could not do it.
    if (server) {
        Value v(server);
        core::cleanupServer(v);
    }
    return nullptr;
}

// The request holds a shared pointer to the owner, so the window must already be managed by one; a
// call from its constructor would fail.
void shellBox(AppShellWindow& owner, int captionId, const char* caption, int textId,
              const char* text, core::BoxIcon icon) {
    core::BoxRequest request;
    request.owner = owner.shared_from_this();
    request.caption = core::resString(captionId, caption);
    request.text = core::resString(textId, text);
    request.icon = icon;
    core::services().messageBox(request);
}

void importEndBox(AppShellWindow& owner, bool imported) {
    if (imported)
        shellBox(owner, 1148, "Import", 1100, "Der Import ist beendet!",
                 core::BoxIcon::Information);
    else
        shellBox(owner, 1148, "Import", 1865, "Der Import wurde abgebrochen!", core::BoxIcon::Stop);
}

std::string unpackFailureText(const zip::ZipClass& archive) {
    return archive.refusedSoundArchive()
               ? archive.lastError()
               : core::resString(1302, "Beim Entpacken ist ein Fehler aufgetreten!");
}

// ELOOP is what an open that refuses to follow links reports for a link, ENOTDIR what it reports
// when something other than a folder is found. With ENOENT, for example, the fallback comes back
// unchanged.
std::string folderRefusedText(const std::string& folder, int code, const std::string& fallback) {
    if (code != ELOOP && code != ENOTDIR) return fallback;
    return core::parmSubst(
        core::resString(1993,
                        "%1 ist kein Ordner, sondern eine Verknüpfung oder eine Datei: "
                        "dort wird nichts geschrieben."),
        folder);
}

void cannotOpenBox(AppShellWindow& owner) {
    core::errBox(Value(owner.shared_from_this()),
                 Value(core::resString(1103, "Die Dateien können nicht geöffnet werden!")));
}

// Looks up the row, opens the table, then creates the window over it. FALSE for an unknown command
// or an unregistered window class comes without a box; only a table that fails to open is reported
// to the user.
bool AppShellWindow::openListWindow(const core::Symbol& command) {
    const ListCommand* row = nullptr;
    for (const ListCommand& r : listCommands())
        if (command == core::Symbol(r.command)) row = &r;
    if (!row) return false;
    core::ObjectPtr server = openTableShared(row->table);
    if (!server) {
        cannotOpenBox(*this);
        return false;
    }
    // The middle argument stays empty because the window has no source; leaving it out would move
    // the server into the wrong place.
    const Value args[] = {Value(shared_from_this()), Value(), Value(server)};
    core::ObjectPtr window =
        core::ClassRegistry::instance().create(core::Symbol(row->command), core::Args(args));
    if (!window) {
        // The list window is not part of this build: the table goes again.
        Value v(server);
        core::cleanupServer(v);
        return false;
    }
    // The table is not closed after this, since the window goes on using it once this method has
    // returned.
    window->send("SHOW");
    return true;
}

// Unlike openListWindow, this method keeps the table for itself: the dialog only borrows it, and
// it is closed before the method returns. An unknown command does nothing.
void AppShellWindow::openSelection(const core::Symbol& command) {
    const SelectionCommand* row = nullptr;
    for (const SelectionCommand& r : selectionCommands())
        if (command == core::Symbol(r.command)) row = &r;
    if (!row) return;
    // The selection prints; a print engine that does not load has said so itself.
    appstate::appLoadVpeDll();
    core::ObjectPtr server = openTableShared(row->table);
    if (!server) {
        cannotOpenBox(*this);
        return;
    }
    // One Value serves as both the dialog's argument and the handle for the cleanup at the end.
    Value table(server);
    const Value args[] = {Value(shared_from_this()), table,
                          Value(core::resString(row->headingId, row->heading))};
    core::ObjectPtr dialog = core::ClassRegistry::instance().create(
        core::Symbol("DATASELECTIONDIALOG"), core::Args(args));
    // If the dialog class is not registered, the whole block is skipped and the table is still
    // closed below.
    if (dialog) {
        dialog->send("CAPTION", {Value(core::resString(row->captionId, row->caption))});
        // Criteria and orders must be in place before SHOW, because SHOW runs the dialog to its
        // end.
        for (SelectionCriterion c : row->criteria)
            dialog->send("ADDKRITERIUM", selectionCriterionArguments(c, app_.isItalian()));
        // A server without GETORDERARRAY yields an empty array, so SETORDERS gets an array in
        // either case.
        Value orders = server->respondsTo("GETORDERARRAY") ? server->send("GETORDERARRAY")
                                                           : Value::array(core::Array{});
        dialog->send("SETORDERS", {orders});
        dialog->sendIfDefined("SETUP");
        dialog->send("SHOW");
        dialog->sendIfDefined("CLEANUP");
    }
    // Comes after SHOW and CLEANUP, so the dialog has finished with the table by the time it
    // closes.
    core::cleanupServer(table);
}

}  // namespace kb::shell
