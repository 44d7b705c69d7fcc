/*
 * Checks how a bitmap control turns the text of a memo field into a temporary picture file, and
 * when that file goes away again. A server in memory holds three records, two with bytes after a
 * bitmap signature and one empty, and feeds them to a window built from a dialog template. A move
 * of the server notifies the window, and once the event loop has run the tests compare the
 * control's file with the bytes that went into the memo. Pictures given by file name, two windows
 * on one server and the painted result are covered as well.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/dbserver/BindableServer.h"
#include "support/TempDir.h"
#include "ui/controls/BitmapControl.h"

namespace kb::ui {
namespace {

using dbserver::BindableServer;
using dbserver::FieldInfo;

// A table of pictures in memory: NAME and the memo BILD, whose text holds the bitmap bytes.
class PictureServer : public BindableServer {
    KB_OBJECT(PictureServer)
  public:
    std::vector<std::map<core::Symbol, core::Value>> records;
    size_t recno = 0;
    // Callers may name a field by symbol or by text, and both lead to the same map key.
    static core::Symbol sym(const core::Value& f) {
        return f.isSymbol() ? f.asSymbol() : core::Symbol(f.asString());
    }
    int fCount() const override { return 2; }
    // Positions count from 1, and any other position gives an empty symbol.
    core::Symbol fieldSym(int pos) const override {
        return pos == 1 ? core::Symbol("NAME") : pos == 2 ? core::Symbol("BILD") : core::Symbol();
    }
    FieldInfo fieldInfo(const core::Value& f) const override {
        return sym(f) == core::Symbol("BILD") ? FieldInfo{'M', 10, 0, "", "Bild", ""}
                                              : FieldInfo{'C', 20, 0, "", "Name", ""};
    }
    // Without records the value is empty. A field the record lacks is added with an empty value by
    // the map's operator[].
    core::Value fieldGet(const core::Value& f) override {
        return records.empty() ? core::Value() : records[recno][sym(f)];
    }
    core::Value fieldPut(const core::Value& f, const core::Value& v) override {
        records[recno][sym(f)] = v;
        return v;
    }
    bool commit() override { return true; }
    // The first notice goes out while the old record is still current, the second when the new one
    // is. Listeners that read on a record change would otherwise get the old values. n counts from
    // 0 and must be below the number of records.
    void goTo(size_t n) {
        notify(kIntentToMove);
        recno = n;
        notify(kRecordChange);
    }
};
KB_DEFINE_CLASS(PictureServer, BindableServer)

class PictureWindow : public gui::DataWindow {
    KB_OBJECT(PictureWindow)
  public:
    PictureWindow(const gui::DialogTemplate& t, std::shared_ptr<BindableServer> s)
        : gui::DataWindow(nullptr, t, std::move(s), Placement::ModelessDialog) {}
};
KB_DEFINE_CLASS(PictureWindow, gui::DataWindow)

// A real bitmap file: red with a white diagonal.
std::string bitmapFile() {
    // The picture is 24 wide and 16 high, so the diagonal ends in column 15 and the columns to its
    // right stay red. The screenshot test relies on this.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int i = 0; i < 16; ++i) image.setPixelColor(i, i, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty path counts as no file, and the error code keeps a failing lookup from throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

class Bitmaps : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first memo has other bytes in front of the picture, so the control must find the
        // signature itself.
        picture = bitmapFile();
        // These 32 bytes are where CP1252 differs from Latin-1, and some of them have no character
        // assigned. A wrong conversion on the way from the memo to the file shows here first.
        for (int c = 0x80; c <= 0x9F; ++c) highBytes += static_cast<char>(c);
        server = std::make_shared<PictureServer>();
        // The memo texts are the bytes read as CP1252, as the table layer gives them.
        server->records = {
            {{"NAME", core::Value("Kran")},
             {"BILD", core::Value(core::cp1252ToUtf8("\x01junk" + picture))}},
            {{"NAME", core::Value("Bagger")},
             {"BILD", core::Value(core::cp1252ToUtf8("x" + ("BM" + highBytes)))}},
            {{"NAME", core::Value("Leer")}, {"BILD", core::Value("")}},
        };
        w = gui::makeWindow<PictureWindow>(test::loadTemplate("BMPFORM"), server);
        w->show();
        QApplication::processEvents();
        bmp = w->controlAs<BitmapControl>(101);
        ASSERT_NE(bmp, nullptr);
    }
    std::string picture, highBytes;
    std::shared_ptr<PictureServer> server;
    std::shared_ptr<PictureWindow> w;
    BitmapControl* bmp = nullptr;
};

TEST(BitmapBytes, FromTheFirstSignatureOn) {
    // Only the first signature counts, and a later BM is part of the picture bytes.
    EXPECT_EQ(bitmapBytesFromMemo("abcBMxyBM"), "BMxyBM");
    EXPECT_EQ(bitmapBytesFromMemo("no picture"), "");
    EXPECT_EQ(bitmapBytesFromMemo(core::cp1252ToUtf8("BM\x80\x81\x9F")), "BM\x80\x81\x9F");
}

TEST_F(Bitmaps, OneTemporaryFileAtATimeAndNoneAfterDestroy) {
    EXPECT_TRUE(bmp->hasStyle(gui::WS_DISABLED));
    std::string first = bmp->shownFile();
    ASSERT_TRUE(exists(first));
    EXPECT_EQ(fileBytes(first), picture) << "the file starts at the signature";
    // Only the owner may read and write the temporary file. The mask leaves out bits beyond the
    // permissions.
    EXPECT_EQ(std::filesystem::status(first).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    server->goTo(1);
    QApplication::processEvents();
    std::string second = bmp->shownFile();
    EXPECT_FALSE(exists(first));
    ASSERT_TRUE(exists(second));
    // These bytes are no complete bitmap, so the file must be written whether or not the picture
    // can be decoded.
    EXPECT_EQ(fileBytes(second), "BM" + highBytes) << "bytes 0x80 to 0x9F intact";

    server->goTo(2);  // an empty memo: no file, no picture
    QApplication::processEvents();
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(bmp->shownFile(), "");

    server->goTo(0);
    QApplication::processEvents();
    std::string third = bmp->shownFile();
    EXPECT_TRUE(exists(third));
    // Going back to the first record makes a file with a new name and does not bring back the old
    // one.
    EXPECT_NE(third, first);
    w->destroy();
    EXPECT_FALSE(exists(third));
}

TEST_F(Bitmaps, TwoControlsOfOneTickHaveTheirOwnFiles) {
    // Both windows show the same record of the same server, so only the file name can keep their
    // pictures apart.
    auto other = gui::makeWindow<PictureWindow>(test::loadTemplate("BMPFORM"), server);
    auto* b2 = other->controlAs<BitmapControl>(101);
    ASSERT_NE(b2, nullptr);
    EXPECT_NE(b2->shownFile(), bmp->shownFile());
    std::string mine = bmp->shownFile();
    other->destroy();
    EXPECT_TRUE(exists(mine));
}

TEST_F(Bitmaps, ByNameTheFileStaysAndAMissingFileShowsTheEditAlone) {
    kb::test::TempDir dir;
    std::string named = dir.file("KRAN.BMP");
    {
        // The inner block closes the stream, so the bytes are on disk before the control loads the
        // file.
        std::ofstream out(named, std::ios::binary);
        out << picture;
    }
    std::string temp = bmp->shownFile();
    bmp->send("BYNAME", {core::Value(true)});
    bmp->setValue(core::Value(named));
    EXPECT_EQ(bmp->shownFile(), named);
    EXPECT_TRUE(exists(temp)) << "BYNAME alone rebuilds nothing";

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            // False lets the event go on to the widget, so counting does not change the painting.
            return false;
        }
    } counter;
    bmp->widget()->installEventFilter(&counter);
    bmp->setValue(core::Value(dir.file("FEHLT.BMP")));
    // The first rounds let the paints caused by the new value finish. Five more must then add
    // none, whereas a paint that asks for another would keep the count rising.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    int settled = counter.paints;
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(counter.paints, settled) << "no endless repaint requests";
    bmp->widget()->removeEventFilter(&counter);

    // The existing file is shown again, so that destroy() runs while the control holds a named
    // file.
    bmp->setValue(core::Value(named));
    w->destroy();
    EXPECT_TRUE(exists(named)) << "a named file is never deleted";
}

TEST_F(Bitmaps, ScreenshotOnADataWindow) {
    QApplication::processEvents();
    std::string path = gui::test::saveScreenshot(w->widget(), "controls_bitmap");
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // Six pixels from the right and upper edges the stretched picture is red, well away from the
    // diagonal. In a control larger than the bitmap, a picture drawn at its own size would not
    // reach this point.
    QPoint inPicture = bmp->widget()->mapTo(w->widget(), QPoint(bmp->widget()->width() - 6, 6));
    EXPECT_EQ(shot.pixelColor(inPicture), QColor(200, 30, 30)) << "stretched over the control";
}

}  // namespace
}  // namespace kb::ui
