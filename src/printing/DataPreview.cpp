/*
 * Turns the records of a table into text lines of equal-width pages and shows them in a modal
 * dialog. start asks the dialog for its page length, has lines build aData, and hands the result
 * over. lines seeks the scope top, fixes the column widths through configure, then walks the
 * server forward, putting a header before and a footer after each full page. The two free
 * functions decide which records belong to the list, and DataPrinter uses them too.
 */
#include "printing/DataPreview.h"

#include <QString>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "printing/PreviewDialog.h"

namespace kb::printing {

using core::Value;

// A text key is cut to the length of the bound before comparing: with the bound "ME" the key
// "MEIER" becomes "ME" and stays inside, while "MILLER" becomes "MI" and lies beyond. Without a
// key value nothing is cut off, so the list runs to the end of the table.
bool beyondScopeBottom(dbserver::DbServer& server, const Value& bottom) {
    if (bottom.empty()) return false;
    const Value key = server.orderInfo(38);
    if (key.isNil()) return false;
    Value bound = bottom;
    // A text bound covers every key that begins with it.
    if (key.isString() && bottom.isString()) {
        const std::string k = key.asString().substr(0, bottom.asString().size());
        return k > bottom.asString();
    }
    const std::optional<int> c = core::compareValues(key, bound);
    // Values that cannot be compared give no result and count as inside the range.
    return c && *c > 0;
}

bool passesCheckBlock(dbserver::DbServer& server, const Value& block) {
    if (block.empty() || !core::isCodeBlockEx(block)) return true;
    const Value args[] = {Value(core::ObjectPtr(server.shared_from_this()))};
    const Value r = block.isBlock() ? block.asBlock()->eval(core::Args(args, 1))
                                    : block.asObject()->send("EVAL", core::Args(args, 1));
    // Only a logical false leaves the record out; nil or a value of another type lets it pass.
    return !(r.isLogical() && !r.asLogical());
}

DataPreview::DataPreview(std::shared_ptr<dbserver::DbServer> server, std::string title)
    : ColumnList(std::move(server)), cTitle(std::move(title)) {}

void DataPreview::configure() {
    core::protect([&] {
        addFieldsWhenEmpty();
        int pos = 0, n = 0;
        for (auto& c : columns_) {
            c->nPos = ++n;
            // The extra place is the blank that the header, the records and the sums append to
            // each column, so lengths 10 and 5 give a line of 17.
            c->nWidth = c->nLen + 1;
            c->nPixPos = pos;
            c->nRow = 0;
            pos += c->nWidth;
        }
        lineWidth_ = pos;
    });
}

void DataPreview::printHeader() {
    aData.push_back(alignText(cTitle, lineWidth_, core::Symbol("CENTER")));
    aData.emplace_back();
    std::string captions;
    for (auto& c : columns_) captions += alignText(c->cCaption, c->nLen, c->symAlign) + " ";
    aData.push_back(captions);
    aData.push_back(std::string(size_t(lineWidth_), '_'));
    aData.emplace_back();
}

void DataPreview::printFooter() {
    aData.push_back(std::string(size_t(lineWidth_), '_'));
    aData.emplace_back();
    const std::string page = core::resString(5251, "Seite") + " " + std::to_string(nPageNo);
    // The page text is measured as a QString because its UTF-8 bytes may outnumber its characters.
    const int dateWidth = lineWidth_ - int(QString::fromStdString(page).size());
    aData.push_back(
        alignText(core::Date::today().toText(), std::max(dateWidth, 0), core::Symbol("LEFT")) +
        page);
    aData.push_back(std::string(size_t(lineWidth_), '.'));
}

const std::vector<std::string>& DataPreview::lines(int n) {
    // A smaller page would meet the footer test below while count is still 0 and print a footer
    // before the first header.
    if (n < 15) n = 15;
    if (cTitle.empty() && server_) cTitle = properCase(server_->alias());
    if (server_ && !scopeTop_.empty()) server_->seek(scopeTop_, true);
    configure();
    aData.clear();
    int count = 0;
    while (server_ && !server_->eof()) {
        if (beyondScopeBottom(*server_, scopeBottom_)) break;
        if (!passesCheckBlock(*server_, checkBlock_)) {
            server_->skip(1);
            continue;
        }
        // The header counts as 5 lines. With n = 15 the footer comes at count 10, after 5 records.
        if (count + 5 >= n) {
            printFooter();
            count = 0;
        }
        if (count == 0) {
            printHeader();
            ++nPageNo;
            count = 5;
        }
        std::string line;
        for (auto& c : columns_) {
            // Runs after the check block, so records left out never reach the sums.
            c->checkSum();
            line += alignText(c->value(), c->nLen, c->symAlign) + " ";
        }
        aData.push_back(std::move(line));
        ++count;
        server_->skip(1);
    }
    bool sums = false;
    for (auto& c : columns_) sums = sums || (c->lToSum && c->nSum != 0);
    if (sums) {
        aData.push_back(std::string(size_t(lineWidth_), '_'));
        aData.emplace_back();
        std::string line;
        for (auto& c : columns_)
            line += c->lToSum ? alignText(c->sumValue(), c->nLen, core::Symbol("RIGHT")) + " "
                              : std::string(size_t(c->nLen + 1), ' ');
        aData.push_back(std::move(line));
    }
    return aData;
}

void DataPreview::start(gui::Window* owner) {
    auto dialog = PreviewDialog::make(owner, Value(""), Value(false));
    // Must come before setCaption, since lines fills an empty cTitle from the server's alias.
    lines(dialog->numLines());
    dialog->setCaption(cTitle);
    dialog->preview(aData);
    dialog->showModal();
}

void DataPreview::destroy() {
    aData.clear();
    columns_.clear();
}

}  // namespace kb::printing
