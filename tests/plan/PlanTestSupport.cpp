#include "PlanTestSupport.h"

#include "TableTestSupport.h"

#include "appstate/EnhancedAppState.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "data/KeyNumbering.h"
#include "data/PlanTables.h"
#include "plan/PlanRegistration.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/grid/GridRegistration.h"
#include "resources/Resources.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::plan::test {

using core::Symbol;
using core::Value;

namespace {

// Has no methods of its own: it is there so that the class name VPEDOC can be found.
class EngineStandIn : public core::Object {
    KB_OBJECT(EngineStandIn)
};

class PosPrintStandIn : public core::Object {
    KB_OBJECT(PosPrintStandIn)
  public:
    explicit PosPrintStandIn(core::Args args) {
        call.owner = core::argAt(args, 0);
        call.server = core::argAt(args, 1);
    }
    bool initialize() { return printInitAnswer(); }
    Value process(const Value& lShow) {
        call.lShow = lShow;
        // The number is read at the time of the call, because the server may stand on another plan
        // when the test looks at the record. With an argument that is no DbServer, baustNr stays
        // 0.
        if (auto* s = dynamic_cast<dbserver::DbServer*>(call.server.asObject().get()))
            call.baustNr = s->fieldGet(Value("BAUSTNR")).asNumber();
        printCalls().push_back(call);
        return Value(true);
    }
    PrintCall call;
};

}  // namespace

KB_DEFINE_CLASS_NAMED(EngineStandIn, "VPEDOC", core::Object)
KB_DEFINE_CLASS_NAMED(PosPrintStandIn, "POSPRINT", core::Object,
                      KB_METHOD(PosPrintStandIn, initialize), KB_METHOD(PosPrintStandIn, process))
KB_DEFINE_CLASS(ShellStandIn, gui::ShellWindow, KB_METHOD(ShellStandIn, broadcastMessage))

void ShellStandIn::broadcastMessage(const Value& sender, const Value& table) {
    broadcasts.push_back(table.toText());
    // The sender is passed over, so a window does not answer its own change; a receiver without
    // the method is skipped too.
    for (core::Object* r : receivers)
        if (sender.asObject().get() != r && r->respondsTo(Symbol("RECEIVEBROADCASTMESSAGE")))
            r->send(Symbol("RECEIVEBROADCASTMESSAGE"), {table});
}

std::vector<PrintCall>& printCalls() {
    static std::vector<PrintCall> calls;
    return calls;
}

bool& printInitAnswer() {
    static bool answer = true;
    return answer;
}

size_t rowsOf(const std::string& table, double plan) {
    auto rows = data::test::openByName(table);
    size_t n = 0;
    // The count compares the field on every row it walks, so it needs no index order.
    rows->setOrder(Value(0));
    for (rows->goTop(); !rows->eof(); rows->skip())
        if (!rows->deleted() && rows->fieldGet(Value("BAUSTNR")).asNumber() == plan) ++n;
    rows->close();
    return n;
}

std::vector<std::string> storedRows(const char* table, double plan, const char* field) {
    auto rows = data::test::openByName(table);
    rows->setOrder(Value("BaustNr"));
    std::vector<std::string> out;
    // The seek lands on the plan's first row and the loop ends at the first row of another plan. A
    // plan without rows gives an empty list.
    if (rows->seek(Value(data::keyText(plan, 10))))
        for (; !rows->eof() && rows->fieldGet(Value("BAUSTNR")).asNumber() == plan; rows->skip())
            out.push_back(core::allTrim(rows->fieldGet(Value(field)).toText()));
    rows->close();
    return out;
}

void PlanWindowTest::SetUp() {
    ini = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
    core::setGlobal(Symbol("INIFILE"), Value(ini));
    oldAppIni = appstate::appState().oAppIni;
    appstate::appState().oAppIni = ini;
    shell = std::make_shared<ShellStandIn>();
    shell->create();
    appstate::appState().lMitPosArbEditDialog = true;
    appstate::appState().lMitDokumentVerwaltung = false;
    appstate::appState().lPdfZusammenfassen = false;
    ASSERT_TRUE(data::checkNummernTabelle());
    server = std::make_shared<data::Pos>();
    server->setOrder(Value("BAUSTNR"));
}

void PlanWindowTest::TearDown() {
    // The window works on the server, so it ends first; one that a test already closed is left
    // alone.
    if (window && !window->isHidden()) window->endWindow();
    window.reset();
    server->close();
    shell.reset();
    core::setGlobal(Symbol("INIFILE"), Value());
    appstate::appState().oAppIni = oldAppIni;
    // SetUp does not set the type, so a test that chose S must have it set back here for the tests
    // that follow.
    appstate::appState().cTyp =
        std::string("M");  // not from a literal: GCC 12 sees a false overlap
}

void registerPlanEditorClasses() {
    resources::registerDialogTemplates();
    ui::registerControlClasses();
    grid::registerGridClasses();
    browse::registerBrowseClasses();
    data::registerDataClasses();
    registerPlanClasses();
    core::registerClass<EngineStandIn>();
    core::registerClass<PosPrintStandIn>();
}

}  // namespace kb::plan::test
