// The list window's columns from the field list and from the table's column file.
#include <filesystem>

#include "browse/StdBrowser.h"
#include "data/DictDbServer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/macro/Transform.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(GridColumnBlock, core::Object)

Value GridColumnBlock::eval(dbserver::DbServer& server) const {
    // The field is read from the server passed in, not from a stored one, so a column holds no
    // reference to its server. Without a picture the value goes out as the field gave it, type
    // included.
    Value v = server.fieldGet(Value(field_));
    if (picture_.empty()) return v;
    return Value(macro::transform(v, picture_));
}

namespace {

// What a column file's expression sees: the table's fields, and through its parameter Server
// the server's fields (virtual ones included). Nothing else of the server is reachable, so a
// file in the shared data folder can only read.
class ColumnFileContext : public dbserver::ServerContext {
  public:
    using dbserver::ServerContext::ServerContext;
    // Answers a member access such as Server:NAME. No value comes back when the object is not a
    // server or when fieldPos is 0, so a method name that is no field is refused here instead of
    // being called.
    std::optional<Value> member(const Value& object, const Symbol& name) override {
        auto* s = object.isObject() ? dynamic_cast<dbserver::DbServer*>(object.asObject().get())
                                    : nullptr;
        if (!s || s->fieldPos(Value(name)) == 0) return std::nullopt;
        return s->fieldGet(Value(name));
    }
};

// A compiled column expression with the context it reads, which lives as long as the column.
class FileColumnBlock : public core::CodeBlock {
  public:
    // The macro block is compiled with a bare pointer to the context, so this object shares
    // ownership of the context: were it released after setupFromFile, the grid's later reads would
    // use a dead pointer.
    FileColumnBlock(macro::MacroBlockPtr block, std::shared_ptr<ColumnFileContext> context)
        : block_(std::move(block)), context_(std::move(context)) {}
    Value eval(core::Args args) const override { return block_ ? block_->eval(args) : Value(""); }
    int paramCount() const override { return 1; }
    std::string text() const override { return block_ ? block_->text() : "{||}"; }

  private:
    macro::MacroBlockPtr block_;
    std::shared_ptr<ColumnFileContext> context_;
};

}  // namespace

// The text is converted before it is split; CR and LF stay single bytes in UTF-8, so going byte by
// byte cannot cut a character. "A=B \r\nC" gives "A=B" and "C".
std::vector<std::string> columnFileLines(const std::string& path) {
    std::string bytes;
    // Whatever a failed read left in the buffer is dropped, so the loop sees no text and the last
    // push_back supplies the one empty line.
    if (!os::readWholeFile(path, bytes, os::kTextFileMax)) bytes.clear();
    std::string text = core::cp1252ToUtf8(bytes);
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(core::rTrim(line));
            line.clear();
        } else {
            line += c;
        }
    }
    // The rest after the last LF is a line too, so a file that ends with LF gives an empty last
    // line.
    lines.push_back(core::rTrim(line));
    return lines;
}

// The order of steps matters: the server is bound before its orders are set up, and the settings
// are restored last because the saved widths need columns to apply to.
StdBrowser& StdBrowser::setupBrowser(std::shared_ptr<dbserver::DbServer> server,
                                     const std::vector<std::string>& fields, bool seek,
                                     const Value& seekValue) {
    if (server) server_ = std::move(server);
    if (!server_) return *this;
    setupSearchOrders();
    QbBrowser* g = browser();
    if (!g) return *this;
    g->use(server_, std::vector<Value>{});
    std::vector<std::string> names = fields;
    if (names.empty())
        for (int i = 1; i <= server_->fCount(); ++i) names.push_back(server_->fieldName(i));
    auto* dict = dynamic_cast<data::DictDbServer*>(server_.get());
    for (const std::string& name : names) {
        // The name is resolved to its position once, here; the column then reads by position for
        // as long as it lives.
        const int p = server_->fieldPos(Value(name));
        if (p <= 0) continue;
        // Pictures come from the dictionary server only; any other server gives an empty picture,
        // and so unformatted values.
        auto block = std::make_shared<GridColumnBlock>(p, dict ? dict->getPicture(p) : "");
        auto col = std::make_shared<grid::GridColumn>(
            [block](dbserver::DbServer& s) { return block->eval(s); });
        const dbserver::FieldInfo info = server_->fieldInfo(Value(p));
        col->setCaption(info.caption);
        if (info.type == 'N') col->captionView().alignment = grid::kAlignRight;
        g->grid()->addColumn(col);
        g->grid()->openColumn(col);
    }
    if (seek && !seekValue.empty()) {
        // The value is sought in the order that is active now. A seek that runs off the end shows
        // the first record instead of an empty position, and Value(false) keeps the saved order
        // from replacing the one just used.
        server_->seek(seekValue);
        if (server_->eof()) server_->goTop();
        restoreSettings(Value(false));
    } else {
        restoreSettings();
    }
    const Value balloons = core::getGlobal(Symbol("BALLOONS"));
    if (balloons.isLogical() && balloons.asLogical()) enableBalloons();
    return *this;
}

bool StdBrowser::setupFromFile(std::shared_ptr<dbserver::DbServer> server) {
    std::shared_ptr<dbserver::DbServer> s = server ? server : server_;
    if (!s) return false;
    const std::string table = s->fileName();
    // The length test comes first because substr with a wrapped-round start would throw.
    // "KUNDEN.dbf" passes and leads to "KUNDEN.BRW".
    if (table.size() < 4 || core::asciiUpper(table.substr(table.size() - 4)) != ".DBF")
        return false;
    // The column file in whatever letter case it was written.
    const std::string path =
        os::findFileCaseInsensitive("", table.substr(0, table.size() - 4) + ".BRW");
    std::error_code ec;
    // With the error code the check does not throw; a path that cannot be examined counts as no
    // file.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    // Cleared only after the last check that can return false, so a refused call leaves the
    // earlier list in place.
    fileColumns_.clear();
    auto context = std::make_shared<ColumnFileContext>(*s);
    int lineNo = 0;
    for (const std::string& line : columnFileLines(path)) {
        // Counted before lines without "=" are skipped, so the number in the message is the line's
        // place in the file.
        ++lineNo;
        // Only the first "=" separates, so the expression may hold more of them: "RSumme=A=B"
        // gives the caption "Summe", aligned right, and the expression "A=B".
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string head = line.substr(0, eq);
        const std::string expression = line.substr(eq + 1);
        int alignment = grid::kAlignDefault;
        // A leading capital L, R or C is taken as the alignment and removed, even where it was
        // meant as part of the caption. "LLand=LAND" shows "Land", while "Land=LAND" shows "and".
        if (!head.empty() && (head[0] == 'L' || head[0] == 'R' || head[0] == 'C')) {
            alignment = head[0] == 'L'   ? grid::kAlignLeft
                        : head[0] == 'R' ? grid::kAlignRight
                                         : grid::kAlignCenter;
            head.erase(0, 1);
        }
        // The expression is compiled and tried once on the current record; what fails there
        // (a syntax error, a function or member the compiler refuses) is reported, not shown.
        std::string failure;
        // The handler stays in force for the rest of this pass of the loop, so it covers both the
        // compilation and the trial run. Only the first error is kept, as later ones may merely
        // follow from it.
        core::ErrorHandlerScope scope([&](core::Error& e) {
            if (failure.empty()) failure = e.description.empty() ? e.operation : e.description;
            return Value(false);
        });
        macro::MacroBlockPtr block = macro::compile("{|Server| " + expression + "}", context.get());
        if (block && failure.empty()) {
            // The server itself is the block's one argument, the parameter Server of the
            // expression, as it will be when the grid evaluates the column.
            Value self(s->shared_from_this());
            block->eval(core::Args(&self, 1));
        }
        if (!block || !failure.empty()) {
            core::errBox(
                Value(shared_from_this()),
                Value(core::parmSubst(core::resString(2299, "Spaltendatei %1, Zeile %2: %3 (%4)"),
                                      path, std::to_string(lineNo), line, failure)));
            // One bad line costs only its own column; the lines after it are still read.
            continue;
        }
        // The grid column and the entry in fileColumns_ share this one block.
        core::BlockPtr shown = std::make_shared<const FileColumnBlock>(block, context);
        fileColumns_.push_back({head, expression, shown});
        addColumn(head, Value(shown), grid::ColumnKind::Expression, 0, alignment);
    }
    // Compiled without a context because it reads no field; the wrapper is used so that it has the
    // same type as the other columns.
    core::BlockPtr empty =
        std::make_shared<const FileColumnBlock>(macro::compile("{|Server| Space(0)}"), context);
    fileColumns_.push_back({"", "Space(0)", empty});
    addColumn("", Value(empty), grid::ColumnKind::Expression, 1);
    return true;
}

bool StdBrowser::setColumnColorCondition(int column, grid::ColorCondition condition) {
    QbBrowser* g = browser();
    // Without a grid the condition is dropped, not kept for a grid made later.
    if (!g) return true;
    if (grid::GridColumnPtr col = g->grid()->getColumn(column))
        col->addColorCondition(std::move(condition));
    return true;
}

}  // namespace kb::browse
