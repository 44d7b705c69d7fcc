// The list columns over a fixture table as a table of cases, and the character list preview's
// lines for given page lengths: the page shape, the last page without footer, the sums block,
// the title in proper case, the scope and the check block.

#include "printing/DataPreview.h"

#include <QListWidget>

#include "ListFixture.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/ModalHook.h"
#include "printing/DataPrinterColumn.h"
#include "printing/PreviewDialog.h"
#include "printing/PrinterSetupDialog.h"
#include "resources/Resources.h"
#include "support/gui/ModalGuard.h"
#include "ui/controls/EnhancedLB.h"

namespace kb::printing {
namespace {

using core::Symbol;
using core::Value;

using kb::test::block;

class DataList : public kb::test::ListFixture {};

TEST_F(DataList, ColumnsByKind) {
    const std::string savedFormat = core::runtime().dateFormat;
    core::runtime().dateFormat = "DD.MM.YYYY";
    auto server = table({{"Maier Bau", 12.5, true, core::Date::fromYmd(2026, 5, 1)}});
    // The heading is the field's hyper label (the field name unless a caption is set).
    server->dataField(Value("BETRAG"))->hyperLabel()->setCaption("Betrag");
    const std::string number = core::allTrim(Value(12.5).toText());  // the platform's own text
    struct Case {
        Value source;
        Symbol kind;
        std::string caption, text;
        int len;
    };
    const Case cases[] = {
        {Value("BETRAG"), DataPrinterColumn::kField, "Betrag", "   12,50", 8},
        {Value(Symbol("AKTIV")), DataPrinterColumn::kField, "AKTIV", "X", 5},
        {Value(4), DataPrinterColumn::kField, "DATUM", "01.05.2026", 10},
        {Value("name"), DataPrinterColumn::kField, "NAME", "Maier Bau           ", 20},
        {block([&](core::Args) { return server->fieldGet(Value("BETRAG")); }),
         DataPrinterColumn::kCodeBlock, "", number, int(number.size())},
        {Value("ALIAS"), DataPrinterColumn::kAccess, "", "FIRMEN", 6},
    };
    for (const Case& c : cases) {
        auto col = DataPrinterColumn::make(server, c.source);
        EXPECT_EQ(col->symType, c.kind) << c.caption;
        EXPECT_EQ(col->cCaption, c.caption);
        EXPECT_EQ(col->value(), c.text) << c.caption;
        EXPECT_EQ(col->nLen, c.len) << c.caption;
    }
    EXPECT_TRUE(rec->boxes.empty());
    core::runtime().dateFormat = savedFormat;

    // A source of no kind: one message, "??", nothing summed.
    auto unknown = DataPrinterColumn::make(server, Value("NOSUCHTHING"), Value("Was"));
    EXPECT_TRUE(unknown->symType.empty());
    EXPECT_EQ(unknown->value(), "??");
    EXPECT_EQ(unknown->nLen, 3);
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Typ Spalte nicht feststellbar!");
    unknown->lToSum = true;
    EXPECT_EQ(unknown->checkSum(), 0);

    // A caption given wins; a logical FALSE is one blank; a picture formats the value.
    auto priced = DataPrinterColumn::make(server, Value("BETRAG"), Value("Preis"));
    EXPECT_EQ(priced->cCaption, "Preis");
    priced->cPicture = "@E 9,999.99";
    EXPECT_EQ(priced->value(), "   12,50");
    // The block gets the column itself.
    core::ObjectPtr seen;
    auto self = DataPrinterColumn::make(server, block([&](core::Args a) {
                                            seen = a[0].asObject();
                                            return Value("x");
                                        }));
    EXPECT_EQ(seen.get(), self.get());
}

// A field's values and its sum in one spelling: the interface's decimal comma and the field's
// decimals.
TEST_F(DataList, SumsOnlyWhenNotZero) {
    auto server = table({{"A", 2.25, false, {}}, {"B", -2.25, false, {}}, {"C", 4, false, {}}});
    auto col = DataPrinterColumn::make(server, Value("BETRAG"));
    col->lToSum = true;
    EXPECT_EQ(col->value(), "    2,25");
    col->checkSum();
    EXPECT_EQ(col->sumValue(), "2,25");
    server->skip(1);
    col->checkSum();
    EXPECT_EQ(col->sumValue(), "");  // a total of 0 shows nothing
    server->skip(1);
    EXPECT_EQ(col->checkSum(), 4);
    EXPECT_EQ(col->value(), "    4,00");
    EXPECT_EQ(col->sumValue(), "4,00");
}

TEST(AlignText, PadsAndCuts) {
    EXPECT_EQ(alignText("42", 6, Symbol("RIGHT")), "    42");
    EXPECT_EQ(alignText("ab", 6, Symbol("CENTER")), "  ab  ");
    EXPECT_EQ(alignText("ab", 5, Symbol("CENTER")), " ab  ");
    EXPECT_EQ(alignText("Größe", 7, Symbol("LEFT")), "Größe  ");
    EXPECT_EQ(alignText("abcdef", 3, Symbol("RIGHT")), "abc");
    EXPECT_EQ(properCase("FIRMEN LISTE_NEU"), "Firmen Liste_Neu");
}

TEST_F(DataList, PreviewPagesForGivenLineCounts) {
    for (int n : {15, 20}) {
        auto server = numbered(12);
        DataPreview p(server, "Liste");
        p.addColumn(Value("NAME"));
        auto amount = DataPrinterColumn::make(server, Value("BETRAG"));
        amount->lToSum = true;
        p.addColumn(amount);
        const std::vector<std::string>& lines = p.lines(n);
        EXPECT_EQ(p.lineWidth(), 21 + 9);
        const int perPage = n - 10;
        // Full pages: 5 header lines, N - 10 records, 4 footer lines.
        const int fullPages = (12 - 1) / perPage;
        const size_t last = size_t(12 - fullPages * perPage);
        EXPECT_EQ(lines.size(), size_t(fullPages * (n - 1)) + 5 + last + 3) << n;
        EXPECT_EQ(lines[0], alignText("Liste", 30, Symbol("CENTER")));
        EXPECT_EQ(lines[2], "NAME" + std::string(17, ' ') + "BETRAG   ");
        EXPECT_EQ(lines[3], std::string(30, '_'));
        EXPECT_EQ(lines[5], "Firma 0001" + std::string(15, ' ') + "1,50 ");
        const std::string& dateLine = lines[size_t(5 + perPage + 2)];
        EXPECT_EQ(dateLine.size(), 30u);
        EXPECT_EQ(dateLine.substr(dateLine.size() - 7), "Seite 1");
        EXPECT_EQ(lines[size_t(5 + perPage + 3)], std::string(30, '.'));
        // The last page ends with the sums block and no footer.
        EXPECT_EQ(lines[lines.size() - 3], std::string(30, '_'));
        EXPECT_EQ(lines.back(),
                  alignText(std::string(21, ' ') + alignText("18,00", 8, Symbol("RIGHT")) +
                                " ",  // the field's decimals
                            30, Symbol("LEFT")));
        EXPECT_EQ(p.nPageNo, fullPages + 1);
    }
}

TEST_F(DataList, PreviewTitleScopeAndCheckBlock) {
    auto server = numbered(3);
    DataPreview p(server);
    p.addColumn(Value("NAME"));
    // A right-aligned column of 6: a two-digit value as four blanks, the digits and a blank.
    p.addColumn(DataPrinterColumn::make(server, block([](core::Args) { return Value(42); }),
                                        Value{}, Symbol{}, Value(6), Value(Symbol("RIGHT"))));
    p.lines(10);  // fewer than 15 count as 15
    EXPECT_EQ(p.cTitle, "Firmen");
    EXPECT_EQ(p.aData.size(), 5u + 3u);  // no footer, no sums (nothing summed)
    EXPECT_EQ(p.aData[5].substr(21), "    42 ");

    // Scope bottom without a controlling order is ignored; with the order it ends the list.
    server->goTop();
    DataPreview scoped(server, "S");
    scoped.addColumn(Value("NAME"));
    scoped.setScopeBottom(Value("FIRMA 0002"));
    EXPECT_EQ(scoped.lines(15).size(), 5u + 3u);
    server->setOrder(Value("NAME"));
    DataPreview ordered(server, "S");
    ordered.addColumn(Value("NAME"));
    ordered.setScopeTop(Value("FIRMA 0002"));
    ordered.setScopeBottom(Value("FIRMA 0002"));
    EXPECT_EQ(ordered.lines(15).size(), 5u + 1u);
    EXPECT_EQ(ordered.aData[5].substr(0, 10), "Firma 0002");

    // The check block sees the server; nothing passing gives no lines at all.
    server->goTop();
    DataPreview none(server, "S");
    none.addColumn(Value("NAME"));
    none.setCheckBlock(block([&](core::Args a) {
        EXPECT_EQ(a[0].asObject().get(), server.get());
        return Value(false);
    }));
    EXPECT_TRUE(none.lines(15).empty());
}

}  // namespace
}  // namespace kb::printing

namespace kb::printing {
namespace {

TEST_F(DataList, StartShowsTheLinesInThePreviewWindow) {
    resources::registerDialogTemplates();
    registerPrinterDialogClasses();
    auto server = numbered(40);
    DataPreview p(server);
    p.addColumn(Value("NAME"));
    std::vector<std::string> shown;
    std::string caption;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* d = dynamic_cast<PreviewDialog*>(r.window);
        EXPECT_TRUE(d);
        if (!d) return 0;
        caption = d->caption();
        QListWidget* list = d->listBox()->list();
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        d->endDialog(2);
        return 2;
    });
    p.start(nullptr);
    EXPECT_EQ(caption, "Firmen");
    EXPECT_EQ(shown, p.aData);
    EXPECT_GT(p.aData.size(), 40u);
}

}  // namespace
}  // namespace kb::printing
