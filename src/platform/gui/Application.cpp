#include "platform/gui/Application.h"

#include <algorithm>
#include <clocale>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTranslator>
#include <QVBoxLayout>

#include "platform/core/StringTable.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/StateBrushes.h"
#include "platform/gui/WaitBox.h"
#include "platform/gui/Window.h"

namespace kb::gui {

KB_DEFINE_CLASS(Application, core::Object)

namespace {
Application*& current() {
    static Application* a = nullptr;
    return a;
}
}  // namespace

Application::Application(int& argc, char** argv) {
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(argc, argv);
    // The toolkit takes the desktop's locale for the C library too; under a German or Italian
    // one, every number read or written by the C library (the macro language's literals, a
    // font size, an imported table's numbers) would take a decimal comma. Texts, dates and
    // letters keep the desktop's settings; only the numbers are the C library's own.
    std::setlocale(LC_NUMERIC, "C");
    current() = this;
    previous_ = core::installServices(std::make_shared<GuiServices>());
    // The control state brushes are made once, before any window.
    controlStateBrushes();
}

Application::~Application() {
    shell_.reset();
    core::installServices(previous_);
    if (current() == this) current() = nullptr;
}

Application* Application::instance() {
    return current();
}

int Application::exec() {
    return QApplication::exec();
}
void Application::quit(int code) {
    QApplication::exit(code);
}
void Application::processEvents() {
    QApplication::processEvents();
}

Window* Application::activeWindow() {
    QWidget* w = QApplication::focusWidget();
    if (!w) w = QApplication::activeWindow();
    return w ? windowOf(w) : nullptr;
}

// ---------------------------------------------------------------------------------------------
int titleBarWidth(const QWidget& w) {
    // The window system draws the title in a bold face of about the widget's size, beside the
    // window's icon and its buttons.
    QFont font = w.font();
    font.setBold(true);
    constexpr int kIconAndButtons = 120;
    return QFontMetrics(font).horizontalAdvance(w.windowTitle()) + kIconAndButtons;
}

namespace {
void keepTitleWhole(QMessageBox& box) {
    // A short text makes a narrow box, whose title the window system would cut in the middle:
    // the box is made as wide as its whole title, up to the screen's width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty()) return;
    int width = titleBarWidth(box);
    if (const QScreen* s = box.screen()) width = std::min(width, s->availableGeometry().width());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
}  // namespace

int GuiServices::messageBox(const core::BoxRequest& r) {
    if (r.beep) QApplication::beep();
    QWidget* parent = nullptr;
    if (auto* w = dynamic_cast<Window*>(r.owner.get()); w && w->widget())
        parent = w->widget()->window();
    else if (Window* a = Application::activeWindow(); a && a->widget())
        parent = a->widget()->window();
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(r.caption));
    box.setText(QString::fromStdString(r.text));
    keepTitleWhole(box);
    switch (r.icon) {
        case core::BoxIcon::Stop:
        case core::BoxIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case core::BoxIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case core::BoxIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case core::BoxIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case core::BoxIcon::None:
            break;
    }
    if (r.modality != core::BoxModality::Owner) box.setWindowModality(Qt::ApplicationModal);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    QPushButton* third = nullptr;
    int firstReply = core::kReplyOk, secondReply = core::kReplyCancel;
    // The captions come from the string table, so that they speak the program language
    // whatever translations the toolkit has. Yes, No and Retry answer to their first letter,
    // pressed alone (J/N, S/N in Italian, W), as a system box's buttons do; OK and Cancel
    // are Enter and Esc.
    auto button = [&box](QMessageBox::StandardButton which, int id, const char* german,
                         bool mnemonic = false) {
        QPushButton* b = box.addButton(which);
        QString text = QString::fromStdString(core::resString(id, german));
        if (mnemonic) text = "&" + text.replace("&", "&&");
        b->setText(text);
        return b;
    };
    switch (r.buttons) {
        case core::BoxButtons::Ok:
            first = button(QMessageBox::Ok, 1750, "OK");
            break;
        case core::BoxButtons::YesNo:
            first = button(QMessageBox::Yes, 1751, "Ja", true);
            second = button(QMessageBox::No, 1752, "Nein", true);
            firstReply = core::kReplyYes;
            secondReply = core::kReplyNo;
            break;
        case core::BoxButtons::RetryCancel:
            first = button(QMessageBox::Retry, 5294, "Wiederholen", true);
            second = button(QMessageBox::Cancel, 5029, "Abbrechen");
            firstReply = core::kReplyRetry;
            secondReply = core::kReplyCancel;
            break;
        case core::BoxButtons::YesNoCancel:
            first = button(QMessageBox::Yes, 1751, "Ja", true);
            second = button(QMessageBox::No, 1752, "Nein", true);
            third = button(QMessageBox::Cancel, 5029, "Abbrechen");
            firstReply = core::kReplyYes;
            secondReply = core::kReplyNo;
            break;
    }
    box.setDefaultButton(r.defaultButton == 3 && third    ? third
                         : r.defaultButton == 2 && second ? second
                                                          : first);
    box.setEscapeButton(third ? third : second ? second : first);
    int code = runModal(box, r.owner.get(), "MESSAGEBOX");
    // A hook may answer with a reply number directly.
    if (code == core::kReplyOk || code == core::kReplyCancel || code == core::kReplyRetry ||
        code == core::kReplyYes || code == core::kReplyNo) {
        if (!box.clickedButton()) return code;
    }
    if (box.clickedButton() == first) return firstReply;
    if (second && box.clickedButton() == second) return secondReply;
    if (third && box.clickedButton() == third) return core::kReplyCancel;
    return r.escapeReply();
}

bool GuiServices::beep(int) {
    QApplication::beep();
    return true;
}

bool GuiServices::hasVisibleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        // Tool tips and pop-up menus belong to a window that is shown anyway.
        const Qt::WindowType type = w->windowType();
        if (type == Qt::ToolTip || type == Qt::Popup) continue;
        return true;
    }
    return false;
}

core::ObjectPtr GuiServices::activeWindow() {
    Window* w = Application::activeWindow();
    return w ? w->shared_from_this() : nullptr;
}

void GuiServices::processEvents() {
    QApplication::processEvents();
}

std::unique_ptr<core::WaitBox> GuiServices::openWaitBox(const core::ObjectPtr& owner,
                                                        std::string_view caption,
                                                        std::string_view text) {
    return std::make_unique<GuiWaitBox>(dynamic_cast<Window*>(owner.get()), caption, text);
}

bool loadToolkitTranslations(const std::string& language) {
    // One translator per run; a later language replaces the earlier one.
    static QTranslator* translator = nullptr;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    const char* locale = language == "I" ? "it" : (language == "D" ? "de" : nullptr);
    if (!locale || !QCoreApplication::instance()) return false;
    auto* t = new QTranslator;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QLocale(QString::fromLatin1(locale)), QStringLiteral("qtbase"),
                 QStringLiteral("_"), folder)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

// ---------------------------------------------------------------------------------------------
std::string clipboardText() {
    return QApplication::clipboard()->text().toStdString();
}
void setClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

Dimension screenSize() {
    QScreen* s = QApplication::primaryScreen();
    if (!s) return {};
    return {s->geometry().width(), s->geometry().height()};
}

BoundingBox desktopWorkArea() {
    QScreen* s = QApplication::primaryScreen();
    if (!s) return {};
    QRect a = s->availableGeometry();
    int h = s->geometry().height();
    return {{a.x(), h - (a.y() + a.height())}, {a.width(), a.height()}};
}

}  // namespace kb::gui
