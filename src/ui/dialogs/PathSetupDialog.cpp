/*
 * Edits the dictionary and data folders, tests them against the file system and stores them in an
 * INI object. completeCreation fills the two fields and ties the folder pickers and F12 to the
 * dialog. From then on the edited paths live only in the fields, so checks, pickers and saving
 * read them afresh. A picker tests its folder before it touches a field, while typed text is
 * tested when okButton runs. okButton goes through both checks, the saving and the restart
 * message, and ends the dialog with 1 only after the saving succeeded.
 */
#include "ui/dialogs/PathSetupDialog.h"

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS_NAMED(PathSetupDialogForm, "_PATHSETUPDIALOG", GeneralDialogWindow)
KB_DEFINE_CLASS(PathSetupDialog, PathSetupDialogForm,
                KB_METHOD_FN(PathSetupDialog, "SHOW",
                             [](PathSetupDialog& d, core::Args args) {
                                 return showByName(d, args);
                             }),
                KB_METHOD(PathSetupDialog, selectDictionaryPath),
                KB_METHOD(PathSetupDialog, selectDataPath),
                KB_METHOD(PathSetupDialog, standardButton),
                KB_METHOD(PathSetupDialog, checkDictionary, Value()),
                KB_METHOD(PathSetupDialog, checkData, Value()),
                KB_METHOD(PathSetupDialog, savePaths), KB_METHOD(PathSetupDialog, okButton))

namespace {
const char* const kSection = "Directory";
const char* const kDictionaryKey = "Dictionary";
const char* const kDatabaseKey = "Database";
// checkDictionary wants all four. The explanatory text 5537 in completeCreation lists the same
// names, so a change here needs one there too.
const char* const kDictionaryFiles[] = {"TABLES.DBF", "TABLES.CDX", "INDEXT.DBF", "INDEXT.CDX"};

std::string captionText() {
    return core::resString(5546, "Programm-Pfade einstellen");
}

bool fileIn(const std::string& folder, const std::string& name) {
    return !os::findFileCaseInsensitive(folder, name).empty();
}

// The folder argument of a check, else the field's text.
std::string folderToTest(const Value& folder, const std::string& fieldText) {
    // A picker passes the folder just chosen, because the field still holds the old one at that
    // moment; okButton passes nothing and so tests the fields.
    return folder.isString() && !folder.asString().empty() ? folder.asString() : fieldText;
}

// Takes off one slash at most, for the start folder of the pickers: "/kb/dbf/" becomes "/kb/dbf".
std::string withoutOneSeparator(std::string folder) {
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}
}  // namespace

// The empty case never reaches withTrailingSeparator, so a folder that was not entered cannot turn
// into a path of its own.
std::string pathWithSeparator(const std::string& folder) {
    return folder.empty() ? folder : os::withTrailingSeparator(folder);
}

PathSetupDialogForm::PathSetupDialogForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_PATHSETUPDIALOG"), true) {}

void PathSetupDialogForm::postInit() {
    applyFormLabels(*this, {{100, "SC_DICTIONARYPATH", 5553, "Verzeichnis Dictionary"},
                            {103, "SC_DATAPATH", 5552, "Verzeichnis der Datenbanken"},
                            {107, "STANDARDBUTTON", 5535, "&Standard"}});
    GeneralDialogWindow::postInit();
    setCaption(captionText());
    escKeyClose(Value(true));
}

PathSetupDialog::PathSetupDialog(gui::Window* owner, std::shared_ptr<files::IniFileSpec> ini,
                                 std::optional<std::vector<std::string>> requiredFiles)
    : PathSetupDialogForm(owner), ini_(std::move(ini)), required_(std::move(requiredFiles)) {}

namespace {
// Keeps "no list" (not an array) apart from an empty list, though checkData treats both alike.
// Items that are not strings are dropped: {"A.DBF", 5} gives just "A.DBF".
std::optional<std::vector<std::string>> fileListArg(const Value& v) {
    if (!v.isArray()) return std::nullopt;
    std::vector<std::string> names;
    for (const Value& item : *v.asArray())
        if (item.isString()) names.push_back(item.asString());
    return names;
}

// An object of another class counts as no INI. The dialog can still be filled with the default
// folders then, but savePaths answers false.
std::shared_ptr<files::IniFileSpec> iniArg(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<files::IniFileSpec>(v.asObject()) : nullptr;
}
}  // namespace

PathSetupDialog::PathSetupDialog(core::Args args)
    : PathSetupDialog(windowArg(core::argAt(args, 0)), iniArg(core::argAt(args, 1)),
                      fileListArg(core::argAt(args, 2))) {}

void PathSetupDialog::completeCreation() {
    PathSetupDialogForm::completeCreation();
    // The default data folder is made by plain appending, which relies on this path ending in a
    // separator: "/kb/" gives "/kb/DBF/".
    const std::string program = os::programPath();
    if (gui::Control* c = dictionaryControl()) {
        // The program folder is handed to the INI as the default for the key and is used directly
        // when there is no INI.
        c->setTextValue(ini_ ? ini_->getString(kSection, kDictionaryKey, Value(program)) : program);
        // The block holds a plain this, so it may run only while the dialog lives. It returns an
        // empty value because selectDictionaryPath writes the field itself.
        c->sendIfDefined("LOOKUP", {makeBlock([this](core::Args) {
                             selectDictionaryPath();
                             return Value();
                         })});
    }
    if (gui::Control* c = dataControl()) {
        c->setTextValue(ini_ ? ini_->getString(kSection, kDatabaseKey, Value(program + "DBF/"))
                             : program + "DBF/");
        c->sendIfDefined("LOOKUP", {makeBlock([this](core::Args) {
                             selectDataPath();
                             return Value();
                         })});
    }
    if (gui::Control* c = dictionaryDescControl())
        c->setCaption(core::resString(5537,
                                      "Das Dictionary besteht aus den Dateien TABLES.DBF, "
                                      "TABLES.CDX, INDEXT.DBF und INDEXT.CDX.") +
                      " " +
                      core::resString(5543,
                                      "Es liegt normalerweise im selben Verzeichnis wie das "
                                      "Programm."));
    if (gui::Control* c = dataDescControl())
        c->setCaption(
            core::resString(5540,
                            "Die Daten (Dateien mit den Erweiterungen .DBF, .CDX "
                            "und .FPT) liegen normalerweise in einem") +
            " " + core::resString(5551, "Verzeichnis DBF unterhalb des Programm-Verzeichnisses."));
    // F12 takes the same way as the OK button, with both checks and the questions.
    conventions().setKey(gui::VK_F12, makeBlock([this](core::Args) {
                             okButton();
                             return Value();
                         }));
}

// Blanks around a typed path are dropped, so a field of blanks counts as empty and the checks
// refuse it. A missing control gives the same empty text.
std::string PathSetupDialog::fieldText(gui::Control* c) const {
    return c ? core::allTrim(c->textValue()) : std::string();
}

// Stops at the first missing file, so the user sees one error box per check, and it names the
// folder rather than the file.
bool PathSetupDialog::checkDictionary(const Value& folder) {
    std::string path = folderToTest(folder, fieldText(dictionaryControl()));
    if (path.empty()) {
        core::errBox(
            Value(shared_from_this()),
            Value(core::resString(2330, "Ein Pfad fürs Dictionary muß angegeben werden!")));
        return false;
    }
    path = pathWithSeparator(path);
    for (const char* name : kDictionaryFiles)
        if (!fileIn(path, name)) {
            core::errBox(
                Value(shared_from_this()),
                Value(core::parmSubst(
                    core::resString(2331, "Das Dictionary wurde im Verzeichnis %1 nicht gefunden!"),
                    path)));
            return false;
        }
    return true;
}

// Works in two ways: with a list of required files each must be there, and the first missing one
// is named; with no list or an empty one a single table is enough.
bool PathSetupDialog::checkData(const Value& folder) {
    std::string path = folderToTest(folder, fieldText(dataControl()));
    if (path.empty()) {
        core::errBox(
            Value(shared_from_this()),
            Value(core::resString(2332, "Ein Pfad für die Datenbanken muß angegeben werden!")));
        return false;
    }
    // The separator must be on before the messages are built: path + name gives "/kb/DBF/A.DBF"
    // for the folder "/kb/DBF".
    path = pathWithSeparator(path);
    if (required_ && !required_->empty()) {
        for (const std::string& name : *required_)
            if (!fileIn(path, name)) {
                core::errBox(
                    Value(shared_from_this()),
                    Value(core::parmSubst(core::resString(2333, "Tabelle %1 wurde nicht gefunden!"),
                                          path + name)));
                return false;
            }
        return true;
    }
    if (!os::listFolder(path, "*.DBF").empty()) return true;
    core::errBox(
        Value(shared_from_this()),
        Value(core::parmSubst(
            core::resString(2334, "Keine Datenbanken im Verzeichnis %1 gefunden!"), path)));
    return false;
}

void PathSetupDialog::selectDictionaryPath() {
    gui::Control* field = dictionaryControl();
    const std::string chosen =
        gui::folderDialog(this, core::resString(5539, "Dictionary-Pfad wählen"),
                          withoutOneSeparator(fieldText(field)));
    // The field keeps its old text when nothing was chosen or the check failed; checkDictionary
    // has already told the user why.
    if (chosen.empty() || !checkDictionary(Value(chosen))) return;
    if (field) field->setTextValue(pathWithSeparator(chosen));
}

// Unlike the dictionary, a data folder that fails its check can still be taken, since its tables
// can be created later. Nothing is created here: the folder only goes into the field, and okButton
// checks it and asks again.
void PathSetupDialog::selectDataPath() {
    gui::Control* field = dataControl();
    const std::string chosen =
        gui::folderDialog(this, core::resString(5545, "Pfad für Datenbanken wählen"),
                          withoutOneSeparator(fieldText(field)));
    if (chosen.empty()) return;
    // The order matters: the question comes only after checkData has failed and shown its reason.
    // A folder that passes is taken without a question.
    if (!checkData(Value(chosen)) &&
        !core::noYesBox(shared_from_this(), "",
                        core::resString(2335,
                                        "Sollen die Datenbanken im neuen Verzeichnis neu "
                                        "angelegt werden?")))
        return;
    if (field) field->setTextValue(pathWithSeparator(chosen));
}

// Changes only the two fields, to the defaults completeCreation uses. They are neither tested nor
// stored until okButton runs.
void PathSetupDialog::standardButton() {
    if (!core::noYesBox(shared_from_this(), core::resString(2336, "Standard-Werte einstellen"),
                        core::resString(2337,
                                        "Sollen wirklich die Standard-Werte eingestellt "
                                        "werden?")))
        return;
    const std::string program = os::programPath();
    if (gui::Control* c = dictionaryControl()) c->setTextValue(program);
    if (gui::Control* c = dataControl()) c->setTextValue(program + "DBF/");
}

// Does not test the folders; okButton does that beforehand. Without an INI it counts as failed, so
// savePathsOrSay shows its error box.
bool PathSetupDialog::savePaths() {
    if (!ini_) return false;
    // The text with its separator is both written and compared below, so a field with "/kb" is
    // stored as "/kb/" and must come back as "/kb/".
    const std::string dictionary = pathWithSeparator(fieldText(dictionaryControl()));
    const std::string data = pathWithSeparator(fieldText(dataControl()));
    ini_->writeString(kSection, kDictionaryKey, dictionary);
    ini_->writeString(kSection, kDatabaseKey, data);
    // The INI layer reports no write failure: what was written is read back.
    return ini_->getString(kSection, kDictionaryKey) == dictionary &&
           ini_->getString(kSection, kDatabaseKey) == data;
}

bool PathSetupDialog::savePathsOrSay() {
    if (savePaths()) return true;
    core::errBox(
        Value(shared_from_this()),
        Value(core::parmSubst(
            core::resString(2347, "Die Programm-Pfade konnten nicht in %1 gespeichert werden!"),
            ini_ ? ini_->fullPath() : std::string())));
    return false;
}

void PathSetupDialog::okButton() {
    // Both checks run before either result is looked at, so a user with two wrong folders sees
    // both error boxes in one go.
    const bool dataOk = checkData();
    const bool dictionaryOk = checkDictionary();
    // A missing dictionary cannot be created from here, so it ends the attempt with the dialog
    // still open. Only missing data leads on to the question below.
    if (!dictionaryOk) return;
    if (!dataOk) {
        if (!core::noYesBox(
                shared_from_this(), captionText(),
                core::resString(2339, "Sollen die fehlenden Datenbanken erstellt werden?")))
            return;
        // The folders are stored before the owner's CHECKDBF is called, so a failed save leaves
        // the dialog open and starts no creation of tables.
        if (!savePathsOrSay()) return;
        if (gui::Window* o = owner()) o->sendIfDefined("CHECKDBF");
    } else if (!savePathsOrSay()) {
        return;
    }
    // Both ways meet here, with the folders stored. What CHECKDBF answered is not looked at.
    core::msgBox(Value(shared_from_this()), Value(captionText()),
                 Value(core::resString(2338, "Bitte das Programm beenden und neu starten!")));
    endDialog(1);
}

int runPathSetupDialog(gui::Window* owner, std::shared_ptr<files::IniFileSpec> ini,
                       std::optional<std::vector<std::string>> requiredFiles) {
    // The checks call shared_from_this, so the dialog must be owned by a shared pointer and not
    // stand on the stack. Holding it here also keeps it alive until its result is read after show.
    auto d = gui::makeWindow<PathSetupDialog>(owner, std::move(ini), std::move(requiredFiles));
    d->show(gui::SHOW_CENTERED);
    return d->result();
}

}  // namespace kb::ui
