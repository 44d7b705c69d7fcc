/*
 * Shows the documents linked to a plan in a list view and runs the actions of the six buttons
 * around it. The page works on the server of its owner window and reads the plan number, the firm
 * number and the SYSTEM flag from it. It hands the keys to the list view, which loads the rows and
 * carries out the actions on a single document. The search instead drives a DokumenteSuche from
 * open to close, asks about links that were not found again, and then refills the list.
 */
#include "planprint/PosDokumente.h"

#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "data/DocumentTables.h"
#include "documents/DokumenteLV.h"
#include "documents/PlanDocumentDialogs.h"
#include "files/IniFileSpec.h"
#include "planprint/DokumenteSuche.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/framework/Placement.h"
#include "ui/framework/WindowConventions.h"

namespace kb::planprint {

using core::Symbol;
using core::Value;

namespace {

// Restoring and saving the column widths both use this section and prefix; with other values,
// widths already stored would no longer be found.
const char* const kSection = "POSDOKUMENTE";
const char* const kPrefix = "DokumenteGrid";

// Runs in the constructor's initializer list, before the page exists. An owner that is no
// DataWindow gives null; plan() then answers null too, and its callers have to cope with that.
std::shared_ptr<dbserver::BindableServer> ownerServer(gui::Window* owner) {
    auto* w = dynamic_cast<gui::DataWindow*>(owner);
    return w ? w->serverPtr() : nullptr;
}

// Null for a value that is no object as well as for an object that is no window.
gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// Anything but a number counts as 0; a fraction is cut off.
int intArg(const Value& v) {
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

}  // namespace

// The six buttons start at x = 3, one step apart. For w = 800 and bw = 120 the gap is (800 - 6 -
// 720) / 5 = 14 and the step 134, so the last button runs from 673 to 793; the pixels lost in the
// division stay free at the right. For w = 600 the gap becomes -25 and neighbouring buttons
// overlap by that much.
DokumenteLayout dokumenteLayout(int w, int h, int bw, int bh) {
    DokumenteLayout l;
    // Integer division in C++ truncates toward zero, as the layout wants for narrow pages.
    const int step = (w - 6 - 6 * bw) / 5 + bw;
    // With h = 600 and bh = 25 the list ends at 3 + 562 = 565 and the buttons stand from 570 to
    // 595, leaving 5 pixels above and below them.
    l.list = {3, 3, w - 6, h - 13 - bh};
    for (int k = 0; k < 6; ++k) l.buttons.push_back({3 + k * step, h - 5 - bh, bw, bh});
    return l;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosDokumenteForm, "_POSDOKUMENTE", ui::GeneralDataWindow)

PosDokumenteForm::PosDokumenteForm(gui::Window* owner, int)
    : ui::GeneralDataWindow(owner, Symbol("_POSDokumente"), ownerServer(owner), Placement::Page) {}

void PosDokumenteForm::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    const struct {
        int id, text;
        const char* german;
    } captions[] = {{kSuche, 1485, "Dokumente suchen"},  {kOrdnen, 1622, "Umordnen"},
                    {kNeu, 1450, "Dokument hinzufügen"}, {kView, 1447, "Dokument anzeigen"},
                    {kDetail, 1448, "Dokument-Details"}, {kDelete, 1449, "Dokument entfernen"}};
    for (const auto& c : captions)
        if (gui::Control* b = control(c.id)) b->setCaption(core::resString(c.text, c.german));
    if (auto* grid = controlAs<ui::EnhListView>(kGrid)) {
        grid->setXlvStyle(ui::kLvsFullRowSelect, true);
        grid->setXlvStyle(ui::kLvsGridLines, true);
    }
    setCaption("");
    setNonResize(Value(true));
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosDokumente, "POSDOKUMENTE", PosDokumenteForm,
                      KB_METHOD(PosDokumente, setDokumente), KB_METHOD(PosDokumente, neuButton),
                      KB_METHOD(PosDokumente, viewButton), KB_METHOD(PosDokumente, detailButton),
                      KB_METHOD(PosDokumente, deleteButton),
                      KB_METHOD(PosDokumente, sucheDokumente),
                      KB_METHOD(PosDokumente, ordnenButton), KB_METHOD(PosDokumente, cancelButton),
                      KB_METHOD_FN(PosDokumente, "GETDOKUMENTEGRID",
                                   [](PosDokumente& p) {
                                       // Callers by name get a shared reference to the list view,
                                       // or an empty value when the control is missing.
                                       documents::DokumenteLV* grid = p.getDokumenteGrid();
                                       return grid ? Value(grid->shared_from_this()) : Value();
                                   }),
                      KB_METHOD_FN(PosDokumente, "RESIZEWINDOW",
                                   [](PosDokumente& p) { p.resizeWindow(); }))

PosDokumente::PosDokumente(core::Args args)
    : PosDokumente(windowOf(core::argAt(args, 0)), intArg(core::argAt(args, 1))) {}

PosDokumente::PosDokumente(gui::Window* owner, int id) : PosDokumenteForm(owner, id) {}

// Null when the page has no server or one of another type, so the result must be tested before
// use.
data::BufferServer* PosDokumente::plan() const {
    return dynamic_cast<data::BufferServer*>(server());
}

// False also when there is no plan at all, so a false answer does not prove that a plan exists.
bool PosDokumente::systemPlan() const {
    data::BufferServer* p = plan();
    if (!p) return false;
    const Value v = p->fieldGet(Value("SYSTEM"));
    return v.isLogical() && v.asLogical();
}

// A missing plan counts as unsaved. That way one test keeps both the first filling of the list and
// the adding of a document from running without a plan.
bool PosDokumente::unsavedPlan() const {
    data::BufferServer* p = plan();
    return !p || p->appendPending();
}

void PosDokumente::completeCreation() {
    PosDokumenteForm::completeCreation();
    if (!unsavedPlan()) setDokumente();
    // kOrdnen is left out on purpose: the print order stays usable for a System plan.
    if (systemPlan())
        for (int id : {kSuche, kNeu, kView, kDetail, kDelete})
            if (gui::Control* c = control(id)) c->disable();
    if (documents::DokumenteLV* grid = getDokumenteGrid(); grid && appstate::appState().oAppIni)
        grid->restoreColumnWidth(*appstate::appState().oAppIni, kSection, Value(kPrefix));
    // F12 over any control saves and closes the plan window, as its OK button does.
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             if (gui::Window* o = owner()) o->sendIfDefined(Symbol("OKBUTTON"));
                             return Value();
                         }));
}

documents::DokumenteLV* PosDokumente::getDokumenteGrid() const {
    return controlAs<documents::DokumenteLV>(kGrid);
}

// The keys must be set before fillData, which takes no arguments. "PO" together with the plan
// number selects this plan's links; later refills call fillData alone and rely on these keys.
void PosDokumente::setDokumente() {
    documents::DokumenteLV* grid = getDokumenteGrid();
    data::BufferServer* p = plan();
    if (!grid || !p) return;
    grid->setFirmenNr(p->fieldGet(Value("FIRMENNR")));
    grid->setDokLinkNr(p->fieldGet(Value("BAUSTNR")));
    grid->setArtLink(Value("PO"));
    grid->fillData();
}

// The button is disabled for a System plan, but the method can also be called by name, so the plan
// is tested again here.
void PosDokumente::neuButton() {
    if (systemPlan()) {
        core::errBox(self(),
                     Value(core::resString(1558,
                                           "System-Baustellen können keine Dokumente zugewiesen "
                                           "bekommen!")));
        return;
    }
    if (unsavedPlan()) return;
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->neuesDokument(self());
}

void PosDokumente::viewButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->dokumentAnzeigen(self());
}

void PosDokumente::detailButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->dokumentDetails(self());
}

void PosDokumente::deleteButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->dokumentLoeschen(self());
}

// Answers false only when the user declines a repeated search; every other way out, including the
// errors, gives an empty value.
Value PosDokumente::sucheDokumente() {
    const std::string caption = core::resString(1485, "Dokumente suchen");
    if (systemPlan()) {
        core::errBox(self(),
                     Value(core::resString(1558,
                                           "System-Baustellen können keine Dokumente zugewiesen "
                                           "bekommen!")));
        return Value();
    }
    documents::DokumenteLV* grid = getDokumenteGrid();
    data::BufferServer* p = plan();
    if (!grid || !p) return Value();
    // An empty list is searched without asking; the question comes only when documents are already
    // shown.
    if (grid->itemCount() > 0 &&
        !core::noYesBox(shared_from_this(), caption,
                        core::resString(1487, "wirklich noch einmal Dokumente suchen?")))
        return Value(false);
    setPointer(gui::POINTER_HOURGLASS);
    const auto& state = appstate::appState();
    // An empty path switches the log off, so the file is written only with the debug setting on.
    DokumenteSuche search(readSuchePlan(*p), state.lDebugDokumenteSuche
                                                 ? state.cDataPath + "DebugDokumenteSuche.txt"
                                                 : std::string());
    // The table has already shown its own message, so only the pointer is put back here.
    if (!search.open()) {
        setPointer(gui::POINTER_ARROW);
        return Value();
    }
    // The order matters: compareExisting needs the found list and zeroes what is already linked,
    // so that addLinks does not link it twice. If 5, 7 and 9 are found and the plan links 7 and 8,
    // then 7 becomes 0, 8 goes to the not-belonging list, and addLinks links 5 and 9 and answers
    // 2.
    search.collect();
    search.compareExisting();
    const int added = search.addLinks();
    if (!search.failedLinks().empty())
        core::errBox(self(), Value(core::resString(2850,
                                                   "Diese Dokumente konnten nicht mit dem Plan "
                                                   "verknüpft werden:") +
                                   "\r\n" + documentNames(search.failedLinks())));
    if (!search.notBelonging().empty()) {
        std::vector<Value> numbers;
        for (const NotBelonging& n : search.notBelonging()) numbers.emplace_back(n.docNr);
        auto dialog = gui::makeWindow<documents::DokumenteListeDialog>(
            this, Value::array(std::move(numbers)));
        dialog->setDokText(
            Value(core::resString(1562,
                                  "Die folgenden Dokumente scheinen nicht zugeordnet zu "
                                  "sein.") +
                  "\r\n" + core::resString(1561, "Alle oder einzelne aus dem POS entfernen?")));
        dialog->setCaption(caption);
        dialog->show(gui::SHOW_CENTERED);
        // Links go only after result 1 with a choice present; any other ending of the dialog keeps
        // them all. The choice must be tested before it is dereferenced.
        if (dialog->result() == 1 && dialog->chosen()) {
            const std::vector<double> refused = search.removeLinks(*dialog->chosen());
            if (!refused.empty())
                core::errBox(self(), Value(core::resString(2851,
                                                           "Diese Dokumente sind gesperrt und "
                                                           "bleiben dem Plan zugeordnet:") +
                                           "\r\n" + documentNames(refused)));
        }
        dialog->cleanup();
    }
    // Closing waits until here because removeLinks still needs the DOKULINK table that open()
    // opened.
    search.close();
    setPointer(gui::POINTER_ARROW);
    // The number covers new links only; removed ones are not mentioned.
    core::msgBox(self(), Value(caption),
                 Value(core::parmSubst(core::resString(1486, "%1 Dokumente in der Liste ergänzt"),
                                       std::to_string(added))));
    grid->fillData();
    return Value();
}

void PosDokumente::ordnenButton() {
    documents::DokumenteLV* grid = getDokumenteGrid();
    if (!grid) return;
    std::vector<Value> rows;
    const Value docs = grid->getDokumente();
    if (docs.isArray())
        for (const Value& d : *docs.asArray())
            if (d.isArray() && d.asArray()->size() >= 7)
                rows.push_back(
                    Value::array({(*d.asArray())[6], (*d.asArray())[1], (*d.asArray())[2]}));
    auto links = data::openTable<data::DokuLink>(false);
    if (!links || !links->used()) return;
    links->setOrder(Value(0));
    auto dialog = gui::makeWindow<documents::DokumenteOrdnenDialog>(this, links,
                                                                    Value::array(std::move(rows)));
    dialog->show(gui::SHOW_CENTERED);
    const int result = dialog->result();
    // The dialog works on this table, so it is closed only after the dialog has ended and its
    // result has been read.
    links->close();
    if (result == 1) grid->fillData();
}

void PosDokumente::resizeWindow(std::optional<gui::Dimension>) {
    // A control that is not there yet ends the layout where it stands, without a message.
    try {
        gui::Control* grid = control(kGrid);
        // The size of the first button is applied to all six.
        gui::Control* first = control(kSuche);
        if (!grid || !first) return;
        const gui::Dimension page = size();
        const DokumenteLayout l =
            dokumenteLayout(page.width, page.height, first->size().width, first->size().height);
        // Origins are measured from the lower left corner, y upwards.
        auto place = [&page](gui::Control& c, const PixelRect& r) {
            c.setSize({r.width, r.height});
            // Turns a top-left position into a lower-left origin: on a page 600 high, a button at
            // y = 570 with height 25 gets the origin 600 - 570 - 25 = 5.
            c.setOrigin({r.x, page.height - r.y - r.height});
        };
        place(*grid, l.list);
        for (int k = 0; k < 6; ++k) {
            // Relies on the six button ids being consecutive from kSuche and in the same order as
            // the layout's buttons.
            gui::Control* b = control(kSuche + k);
            if (!b) return;
            place(*b, l.buttons[size_t(k)]);
        }
    } catch (const std::exception&) {
    }
}

// The layout takes the page's own size after the base class has handled the event, not the size in
// the event.
void PosDokumente::resized(gui::ResizeEvent& e) {
    PosDokumenteForm::resized(e);
    resizeWindow();
}

// The page does not close itself here; it cleans up the list view and leaves the cancelling to the
// owner window, if that defines it.
void PosDokumente::cancelButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->cleanup();
    if (gui::Window* o = owner()) o->sendIfDefined(Symbol("CANCELBUTTON"));
}

// Both close() and the destructor call this, and the flag lets only the first successful call
// write. It is set after the writing, so a call without list view or ini file leaves a later one
// its chance.
void PosDokumente::saveColumnWidths() {
    documents::DokumenteLV* grid = getDokumenteGrid();
    if (!grid || widthsSaved_ || !appstate::appState().oAppIni) return;
    grid->saveColumnWidth(*appstate::appState().oAppIni, kSection, Value(kPrefix));
    widthsSaved_ = true;
}

// The body runs before the base classes are destroyed, so the list view can still be looked up.
// After a close() that saved the widths it does nothing more.
PosDokumente::~PosDokumente() {
    saveColumnWidths();
}

bool PosDokumente::close() {
    saveColumnWidths();
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->cleanup();
    return PosDokumenteForm::close();
}

void registerPlanDocumentPage() {
    gui::registerWindowClass<PosDokumente>();
}

}  // namespace kb::planprint
