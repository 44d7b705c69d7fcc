// The web page dialog: with a stub web view that embeds (caption, navigations under the
// hourglass, the owner's canvas size, the browser control growing with the frame, a non-text
// address ignored) and with the layer's container, which cannot embed (the empty dialog at its
// template size, the address handed to the desktop opener, a file: address refused, closing by
// the close box); screenshots of both.

#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "platform/os/Process.h"
#include "shell/AppShellWindow.h"
#include "shell/IEDialog.h"
#include "shell/ShellRegistration.h"
#include "support/RecordingServices.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::shell {
namespace {

using core::Symbol;
using core::Value;

struct Navigation {
    std::string address;
    int pointer;
};

// A web view that embeds a label and writes down each navigation with the dialog's pointer.
class StubWebView : public gui::WebView {
  public:
    StubWebView(std::vector<Navigation>& log, gui::Window*& dialog) : log_(log), dialog_(dialog) {}
    bool embed(QWidget& host) override {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        label_ = new QLabel("<h2>Fernwartung</h2><p>Die Seite des Supports.</p>", &host);
        label_->setAlignment(Qt::AlignCenter);
        label_->setStyleSheet("background: white;");
        layout->addWidget(label_);
        return true;
    }
    void navigate(const std::string& address) override {
        log_.push_back({address, dialog_ ? dialog_->pointer() : -1});
        if (label_) label_->setText(QString::fromStdString("<h2>Fernwartung</h2><p>" + address));
    }

  private:
    std::vector<Navigation>& log_;
    gui::Window*& dialog_;
    QLabel* label_ = nullptr;
};

class WebPageDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::registerControlClasses();
        registerShellClasses();
        state.cDataPath = "/daten/DBF/";
        state.lNoStatusBar = true;
        shell = gui::makeWindow<AppShellWindow>(state, std::string());
        shell->widget()->resize(900, 600);
        shell->gui::ShellWindow::show();
        QApplication::processEvents();
        previousOpener_ =
            os::setDesktopOpener([this](const std::string& program,
                                        const std::vector<std::string>& args, const std::string&) {
                opened.push_back(program + " " + (args.empty() ? std::string() : args.front()));
                return true;
            });
    }
    void TearDown() override {
        os::setDesktopOpener(previousOpener_);
        gui::setWebViewMaker({});
    }
    void installStub() {
        gui::setWebViewMaker([this](const std::string& progId) -> std::unique_ptr<gui::WebView> {
            progIds.push_back(progId);
            return std::make_unique<StubWebView>(navigations, current);
        });
    }
    std::shared_ptr<IEDialog> make(Value address) {
        auto d = std::make_shared<IEDialog>(shell.get(), std::move(address));
        current = d.get();
        d->create();
        return d;
    }
    // The size a bare form of the template has.
    gui::Dimension templateSize() {
        auto form = std::make_shared<IEDialogForm>(shell.get());
        form->create();
        return form->size();
    }

    kb::test::ScopedRecordingServices services;
    appstate::EnhancedAppState state;
    std::shared_ptr<AppShellWindow> shell;
    std::vector<Navigation> navigations;
    std::vector<std::string> progIds, opened;
    gui::Window* current = nullptr;
    os::DesktopOpener previousOpener_;
};

TEST_F(WebPageDialog, AnEmbeddedViewShowsTheAddressAndTakesTheOwnersCanvas) {
    installStub();
    const std::string address = "https://support.example/kerbato/de";
    auto d = make(Value(address));
    EXPECT_TRUE(d->isInstanceOf("_IEDIALOG"));
    ASSERT_NE(d->ie, nullptr);
    EXPECT_EQ(d->ie->nameSym(), Symbol("IE"));
    EXPECT_EQ(d->ie->controlId(), 100);
    EXPECT_TRUE(d->embedded());
    EXPECT_NE(d->ie->webView(), nullptr);
    EXPECT_EQ(progIds, std::vector<std::string>{"Shell.Explorer"});
    EXPECT_EQ(d->caption(), address);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].address, address);
    EXPECT_EQ(navigations[0].pointer, gui::POINTER_HOURGLASS) << "navigating under the hourglass";
    EXPECT_EQ(d->pointer(), gui::POINTER_ARROW);
    EXPECT_EQ(d->size(), shell->canvasArea().extent);
    EXPECT_TRUE(opened.empty()) << "an embedded page does not go to the desktop browser";

    // Every URL assign navigates once and renames the dialog; anything but a text is ignored.
    d->send(Symbol("URL"), {Value("https://support.example/kerbato/it")});
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[1].address, "https://support.example/kerbato/it");
    EXPECT_EQ(d->caption(), "https://support.example/kerbato/it");
    for (const Value& other : {Value(), Value(42), Value(true)}) d->send(Symbol("URL"), {other});
    EXPECT_EQ(navigations.size(), 2u);
    EXPECT_EQ(d->caption(), "https://support.example/kerbato/it");

    // The browser control grows and shrinks with the frame (a hidden widget gets its resize
    // events when it is shown).
    {
        gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            r.dialog->show();
            QApplication::processEvents();
            const int before = d->ie->widget()->width();
            EXPECT_GT(before, templateSize().width) << "IE grew to the owner's canvas";
            d->setSize({d->size().width + 120, d->size().height + 40});
            QApplication::processEvents();
            EXPECT_EQ(d->ie->widget()->width(), before + 120);
            d->setSize({d->size().width - 200, d->size().height});
            QApplication::processEvents();
            EXPECT_EQ(d->ie->widget()->width(), before - 80);
            return 0;
        });
        d->show();
        EXPECT_EQ(hook.calls, 1);
    }

    // Without an address the dialog is sized but neither navigates nor has a caption.
    auto blank = make(Value());
    EXPECT_EQ(blank->caption(), "");
    EXPECT_EQ(navigations.size(), 2u);
    EXPECT_EQ(blank->size(), shell->canvasArea().extent);
    auto number = make(Value(7));
    EXPECT_EQ(number->caption(), "");
    EXPECT_EQ(navigations.size(), 2u);
}

TEST_F(WebPageDialog, WithoutAWebViewTheDialogStaysEmptyAndTheDesktopOpensTheAddress) {
    const gui::Dimension plain = templateSize();
    const std::string address = "https://support.example/kerbato/de";
    auto d = make(Value(address));
    EXPECT_FALSE(d->embedded());
    EXPECT_EQ(d->ie->webView(), nullptr);
    EXPECT_EQ(d->caption(), "");
    EXPECT_EQ(d->size(), plain);
    EXPECT_NE(d->size(), shell->canvasArea().extent);
    EXPECT_EQ(opened, std::vector<std::string>{"xdg-open " + address});

    // An address that is no web address is never handed on.
    opened.clear();
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "--help"}) {
        auto r = make(Value(refused));
        EXPECT_EQ(r->caption(), "");
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(services->debugLines.size(), 3u);
    EXPECT_TRUE(services->boxes.empty()) << "nothing is reported to the user";
}

// The dialog as a user sees it: shown modally and closed by its close box.
void showAndClose(IEDialog& d, const std::string& shot) {
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.window, &d);
        r.dialog->show();
        QApplication::processEvents();
        gui::test::saveScreenshot(r.dialog, shot);
        r.dialog->close();
        QApplication::processEvents();
        return r.dialog->result();
    });
    d.show();
    EXPECT_EQ(hook.calls, 1);
    EXPECT_FALSE(d.widget()->isVisible());
}

TEST_F(WebPageDialog, ScreenshotsAndClosing) {
    auto empty = make(Value("https://support.example/kerbato/de"));
    showAndClose(*empty, "IEDialog");
    installStub();
    auto page = make(Value("https://support.example/kerbato/de"));
    showAndClose(*page, "IEDialogEmbedded");
}

}  // namespace
}  // namespace kb::shell
