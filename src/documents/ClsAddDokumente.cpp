/*
 * Attaches files, one per addFile call, to the record given by kind_ and ownerNr_. A file already
 * registered as a document only gets a link, while an unknown one opens a DOKUMENTADD window
 * filled in beforehand. The constructor opens the link and document tables, all addFile calls
 * share them, and cleanup() closes them; after that addFile does nothing.
 */
#include "documents/ClsAddDokumente.h"

#include "documents/WindowArgument.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(ClsAddDokumente, core::Object, KB_METHOD(ClsAddDokumente, addFile),
                KB_METHOD(ClsAddDokumente, cleanup))

namespace {
std::string textArg(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}
double numberArg(const Value& v) {
    return v.isNumber() ? v.asNumber() : 0;
}
}  // namespace

// The arguments are window, category, firm number, kind and owner number. A text of the wrong type
// becomes "" and a number 0, and a firm number of 0 selects the search by category.
ClsAddDokumente::ClsAddDokumente(core::Args args)
    : ClsAddDokumente(windowArgument(core::argAt(args, 0)), textArg(core::argAt(args, 1)),
                      numberArg(core::argAt(args, 2)), core::allTrim(textArg(core::argAt(args, 3))),
                      numberArg(core::argAt(args, 4))) {}

ClsAddDokumente::ClsAddDokumente(gui::Window* owner, std::string category, double firm,
                                 std::string kind, double ownerNr)
    : category_(std::move(category)),
      firm_(firm),
      kind_(std::move(kind)),
      ownerNr_(ownerNr),
      byCategory_(firm == 0) {
    if (owner) owner_ = owner->shared_from_this();
    links_ = data::openTable<data::DokuLink>(false);
    links_->setOrder(Value("DOKULINK"));
    docs_ = data::openTable<data::Dokument>(false);
    // The order has to suit the search in addFile, which hands the same byCategory_ to
    // findRegistered.
    docs_->setOrder(Value(byCategory_ ? "FIRMKAT" : "FIRMENNR"));
    ClsArtLink kinds;
    flag_ = kinds.getZulaessigFeld(Value(kind_));
}

ClsAddDokumente::~ClsAddDokumente() {
    cleanup();
}

// The result is true on every path, also for an empty name or a table that is not open, so it does
// not tell whether a link was written.
bool ClsAddDokumente::addFile(const Value& fileV) {
    const std::string file = core::allTrim(textArg(fileV));
    if (file.empty() || !docs_ || !links_ || !docs_->used() || !links_->used()) return true;
    // The document number is read from docs_ right after the search, so this relies on docs_
    // standing on the row found.
    if (findRegistered(*docs_, byCategory_, category_, firm_, file) != 0) {
        const double docNr = docs_->fieldGet(Value("DOKNR")).asNumber();
        // Adding the same file twice to one record leaves a single link.
        if (isLinked(*links_, kind_, ownerNr_, docNr)) return true;
        // A flag that cannot be set (another workstation holds the row) leaves the flag as it
        // is; the link is written all the same.
        allowFor(*docs_, flag_);
        appendLink(*links_, kind_, ownerNr_, docNr);
        return true;
    }
    auto owner = std::dynamic_pointer_cast<gui::Window>(owner_.lock());
    gui::Window* windowOwner = owner ? owner->owner() : nullptr;
    // The window gets a server of its own, because it may stay open after cleanup() has closed
    // docs_.
    auto server = data::openTable<data::Dokument>(false);
    if (!server->used()) return true;
    const Value args[] = {windowOwner ? Value(windowOwner->shared_from_this()) : Value(), Value(),
                          Value(std::static_pointer_cast<dbserver::DbServer>(server))};
    auto w = std::dynamic_pointer_cast<gui::Window>(
        core::ClassRegistry::instance().create(Symbol("DOKUMENTADD"), core::Args(args, 3)));
    // Without a window nobody else takes over the server, so it is closed here.
    if (!w) {
        server->close();
        return true;
    }
    // The values go into the server that the window already holds, before the window is shown.
    server->fieldPut(Value("DOKPFAD"), Value(file));
    server->fieldPut(Value("FIRMENNR"), Value(firm_));
    server->fieldPut(Value("FIRMKAT"), Value(category_));
    if (!flag_.empty()) server->fieldPut(Value(flag_), Value(true));
    w->sendIfDefined(Symbol("SETLINK"), {Value(kind_), Value(ownerNr_)});
    for (const char* m : {"DISABLEPFAD", "DISABLEFIRMENNR"}) w->sendIfDefined(Symbol(m));
    if (owner && owner->respondsTo(Symbol("GETDOKUMENTEGRID")) &&
        w->respondsTo(Symbol("SETDOKUMENTEGRID")))
        w->send(Symbol("SETDOKUMENTEGRID"), {owner->send(Symbol("GETDOKUMENTEGRID"))});
    // The window outlives this object: its owner keeps it (the drop target without one).
    if (windowOwner)
        windowOwner->adopt(w);
    else if (owner)
        owner->adopt(w);
    w->show();
    opened_.push_back(w);
    core::services().processEvents();
    return true;
}

// A second call, such as the destructor's after an explicit one, finds null pointers and does
// nothing. The windows in opened_ are not closed here.
void ClsAddDokumente::cleanup() {
    owner_.reset();
    if (links_ && links_->used()) links_->close();
    if (docs_ && docs_->used()) docs_->close();
    links_.reset();
    docs_.reset();
}

}  // namespace kb::documents
