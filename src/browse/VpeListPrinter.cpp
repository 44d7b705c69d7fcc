/*
 * Lets callers that know only class names and untyped values drive the print engine's list
 * printer. The server feeds a record source, the source feeds the printer, and columns, page limit
 * and scopes have to be set before start builds the list. Without a server no printer is made, and
 * the methods then answer false, 0 or an empty text. Printing moves the server, so destroy must be
 * called to bring it back to its record.
 */
#include "browse/VpeListPrinter.h"

namespace kb::browse {

using core::Value;

namespace {
std::shared_ptr<dbserver::DbServer> serverOf(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<dbserver::DbServer>(v.asObject()) : nullptr;
}
// Field names and titles may come as strings or symbols; other types count as empty.
std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : v.isSymbol() ? v.asSymbol().name() : std::string{};
}
}  // namespace

KB_DEFINE_CLASS_NAMED(VpeDataPrinterColumnObject, "VPEDATAPRINTERCOLUMN", core::Object)

VpeDataPrinterColumnObject::VpeDataPrinterColumnObject(core::Args args)
    : field(textOf(core::argAt(args, 1))) {}

KB_DEFINE_CLASS_NAMED(
    VpeDataPrinterObject, "VPEDATAPRINTER", core::Object,
    KB_METHOD(VpeDataPrinterObject, addColumn), KB_METHOD(VpeDataPrinterObject, maxPages),
    KB_METHOD(VpeDataPrinterObject, scopeTop), KB_METHOD(VpeDataPrinterObject, scopeBottom),
    KB_METHOD(VpeDataPrinterObject, start), KB_METHOD(VpeDataPrinterObject, preview),
    KB_METHOD(VpeDataPrinterObject, print), KB_METHOD(VpeDataPrinterObject, destroy))

VpeDataPrinterObject::VpeDataPrinterObject(core::Args args)
    : server_(serverOf(core::argAt(args, 2))) {
    if (!server_) return;
    // The position is noted before the source is built on the server. The end state is kept
    // separately, since past the end there is no record to go back to by number.
    atEnd_ = server_->eof();
    record_ = server_->recNo();
    source_ = std::make_unique<print::DbServerRecordSource>(*server_);
    const Value landscape = core::argAt(args, 4);
    printer_ = std::make_unique<print::VpeDataPrinter>(
        *source_, textOf(core::argAt(args, 3)), landscape.isLogical() && landscape.asLogical());
}

// Members are destroyed in reverse order: the printer before the source it refers to, and the
// source before the server.
VpeDataPrinterObject::~VpeDataPrinterObject() = default;

bool VpeDataPrinterObject::addColumn(const Value& column) {
    auto c = column.isObject()
                 ? std::dynamic_pointer_cast<VpeDataPrinterColumnObject>(column.asObject())
                 : nullptr;
    // A printer exists only with a server, so server_ needs no test of its own. An unknown field,
    // or an object of another class, adds no column.
    if (!printer_ || !c || server_->fieldPos(Value(c->field)) == 0) return false;
    printer_->addColumn(std::make_shared<print::VpeDataPrinterColumn>(*source_, c->field));
    return true;
}

Value VpeDataPrinterObject::maxPages(const Value& n) {
    // Fractions are cut off, so 2.9 sets 2; a value that is not a number only reads the limit.
    if (printer_ && n.isNumber()) printer_->maxPages = static_cast<int>(n.asNumber());
    return Value(printer_ ? printer_->maxPages : 0);
}

Value VpeDataPrinterObject::scopeTop(const Value& key) {
    // Only a string sets the key; NIL reads the current one.
    if (printer_ && key.isString()) printer_->scopeTop = key.asString();
    return Value(printer_ ? printer_->scopeTop : std::string{});
}

Value VpeDataPrinterObject::scopeBottom(const Value& key) {
    if (printer_ && key.isString()) printer_->scopeBottom = key.asString();
    return Value(printer_ ? printer_->scopeBottom : std::string{});
}

bool VpeDataPrinterObject::start() {
    if (!printer_) return false;
    server_->suspendNotification();
    // With a top key set, the server is left where it is for the engine to position.
    if (printer_->scopeTop.empty()) server_->goTop();
    const bool ok = printer_->start();
    // The result is held back until here so that notifications resume after a failed start too.
    server_->resetNotification();
    return ok;
}

bool VpeDataPrinterObject::preview() {
    return printer_ && printer_->preview();
}

bool VpeDataPrinterObject::print() {
    return printer_ && printer_->print();
}

// The engine's printer is finished before the server moves back, and listeners are not told of
// that move.
void VpeDataPrinterObject::destroy() {
    if (!printer_) return;
    printer_->destroy();
    server_->suspendNotification();
    if (atEnd_) {
        server_->goPastEnd();
    } else {
        server_->goTo(record_);
    }
    server_->resetNotification();
}

void registerListPrinterClasses() {
    core::registerClass<VpeDataPrinterColumnObject>();
    core::registerClass<VpeDataPrinterObject>();
}

}  // namespace kb::browse
