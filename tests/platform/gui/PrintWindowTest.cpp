/*
 * Checks the printing device and the printing of a window by printing into a PDF and measuring the
 * result. The print dialog is answered through the modal hook, which also points the printer at a
 * file in a temporary folder. The finished PDF is then read with the external programs pdfinfo and
 * pdftoppm, which have to be installed. The printed window is painted black, so its place and
 * proportions on the white page can be found from the dark pixels.
 */
#include <QImage>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/Object.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/PrintingDevice.h"
#include "support/TempDir.h"

namespace kb::gui {
namespace {

// pdfinfo's page count and the page's size in points.
struct PdfInfo {
    // Stays -1 when pdfinfo gives no page count, which no expected number of pages can match.
    int pages = -1;
    double width = 0, height = 0;
};
PdfInfo pdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    PdfInfo info;
    // Also false when the program could not be started; the caller then gets the untouched
    // defaults.
    if (!p.waitForFinished(20000)) return info;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page size:"))) {
            QStringList w = line.mid(10).simplified().split(' ');  // "841.89 x 595.276 pts (A4)"
            // The example splits into "841.89", "x", "595.276" and so on, so the width is word 0
            // and the height word 2.
            if (w.size() >= 3) info.width = w[0].toDouble(), info.height = w[2].toDouble();
        }
    }
    return info;
}

// The first page rendered by pdftoppm at a low resolution.
QImage renderFirstPage(const QString& pdf, const QString& folder) {
    QProcess p;
    QString base = folder + QStringLiteral("/page");
    // With -singlefile pdftoppm adds no page number to the name, so the picture is found at base
    // plus ".png".
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(20000)) return {};
    return QImage(base + QStringLiteral(".png"));
}

// The box of the pixels that are clearly not white.
QRect inkBox(const QImage& img) {
    // Starts empty and grows by one pixel at a time. A page without dark pixels gives an empty
    // box, which the caller checks before dividing by its height.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

std::shared_ptr<DataWindow> darkWindow(int width, int height) {
    auto w = makeWindow<DataWindow>(
        nullptr, *DialogTemplate::parse("DIALOG PRINTME 0 0 100 50\nCAPTION \"Druck\"\n"), nullptr,
        DataWindow::Placement::ModelessDialog);
    // The fixed size sets the proportions that the printed image is measured against.
    w->widget()->setFixedSize(width, height);
    QPalette pal = w->widget()->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->widget()->setPalette(pal);
    w->widget()->setAutoFillBackground(true);
    return w;
}

TEST(PrintingDevice, OrientationDirectAndByName) {
    // The class has to be registered before the registry can create it by name.
    registerGuiClasses();
    core::ObjectPtr o = core::ClassRegistry::instance().create("PRINTINGDEVICE");
    ASSERT_TRUE(o);
    // 1 is portrait, 2 is landscape; with an argument the method sets the orientation and answers
    // the new one.
    EXPECT_EQ(o->send("ORIENTATION").asNumber(), 1);
    EXPECT_EQ(o->send("ORIENTATION", {core::Value(2)}).asNumber(), 2);
    auto& device = dynamic_cast<PrintingDevice&>(*o);
    EXPECT_EQ(device.printer().pageLayout().orientation(), QPageLayout::Landscape);
    device.setOrientation(7);  // neither portrait nor landscape: no change
    EXPECT_EQ(device.orientation(), 2);
    device.setOrientation(1);
    EXPECT_EQ(device.orientation(), 1);

    // A PDF device needs a file to print into.
    device.printer().setOutputFormat(QPrinter::PdfFormat);
    device.printer().setOutputFileName({});
    EXPECT_FALSE(o->send("ISVALID").asLogical());
    // A file name is enough for the device to count as valid; nothing is printed here.
    device.printer().setOutputFileName(QStringLiteral("/tmp/never-written.pdf"));
    EXPECT_TRUE(device.isValid());
}

TEST(PrintingDevice, SetUpRunsThroughTheModalHook) {
    PrintingDevice device;
    // Without a test's answer the set-up dialog fails the test instead of waiting for a user.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(device.setup()), "unexpected modal window: PRINTSETUP");

    QPrinter* seen = nullptr;
    int answer = QDialog::Rejected;
    // The hook reads answer when it is called, so changing the variable below changes the reply to
    // the second set-up.
    test::ScopedModalHook hook([&](ModalRequest& r) {
        EXPECT_EQ(r.kind, "PRINTSETUP");
        if (auto* d = dynamic_cast<QPrintDialog*>(r.dialog)) seen = d->printer();
        return answer;
    });
    EXPECT_FALSE(device.send("SETUP").asLogical());
    // The dialog works on the device's own printer, so what the user chooses there applies to the
    // device directly.
    EXPECT_EQ(seen, &device.printer());
    answer = QDialog::Accepted;
    EXPECT_TRUE(device.setup());
    EXPECT_EQ(hook.calls, 2);
}

TEST(PrintWindow, TheImageFillsOneLandscapePageInProportion) {
    kb::test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    QString pdf = QString::fromStdString(dir.file("window.pdf"));
    auto w = darkWindow(400, 100);
    w->show();

    PrintingDevice device;
    // Set before the dialog runs; the check after setup() makes sure that the orientation survives
    // it.
    device.setOrientation(PrintingDevice::LANDSCAPE);
    // The test's user prints into a file.
    test::ScopedModalHook hook([&](ModalRequest& r) {
        QPrinter* p = static_cast<QPrintDialog*>(r.dialog)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // The set-up comes first because the hook chooses the PDF file during it, and print() then
    // writes there.
    ASSERT_TRUE(device.setup(w.get()));
    EXPECT_EQ(device.orientation(), 2);
    ASSERT_TRUE(w->print(device));

    PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(info.width, info.height);

    QImage page = renderFirstPage(pdf, QString::fromStdString(dir.str()));
    ASSERT_FALSE(page.isNull());
    QRect ink = inkBox(page);
    ASSERT_FALSE(ink.isEmpty());
    // Four times as wide as high, as the window; as wide as the printable area allows, from
    // its top-left corner.
    EXPECT_NEAR(double(ink.width()) / ink.height(), 4.0, 0.2);
    // At 30 dots per inch an A4 landscape page is about 351 by 248 pixels, so the image must be
    // more than 280 wide and start within the top 31. The margins take up the rest.
    EXPECT_GT(ink.width(), page.width() * 8 / 10);
    EXPECT_LT(ink.top(), page.height() / 8);
    w->hide();
}

TEST(PrintWindow, FailsWithoutAnOutput) {
    auto w = darkWindow(50, 50);
    PrintingDevice device;
    device.printer().setOutputFormat(QPrinter::PdfFormat);
    device.printer().setOutputFileName({});
    EXPECT_FALSE(w->print(device));

    kb::test::TempDir dir;
    // The temporary folder exists but missing/folder below it does not, so the file cannot be
    // created. Unlike the empty name above, this output has a name and fails only when it is
    // opened.
    device.printer().setOutputFileName(QString::fromStdString(dir.file("missing/folder/x.pdf")));
    EXPECT_FALSE(w->print(device));
}

}  // namespace
}  // namespace kb::gui
