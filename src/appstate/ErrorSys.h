#pragma once
// The default handler of every run-time error (qDefError), its error text (qErrorMessage), the
// logic of the error dialog that asks the user, and the layout of that dialog's printout.
//
// The handler's answer tells the failing operation what to do (see platform/core/Error.h):
// true = retry, false = give up with the default result, an empty value of SUBSTITUTETYPE =
// go on with it, NIL = the handler is inert (shutdown). An abort never returns: inside a
// protected block it breaks to the block's recovery with the error record; outside it ends
// the program through the end-program hook.
//
// The GUI installs the dialog (setErrorDialogHook); until then, and whenever no window of the
// program is active, a task-modal Retry/Cancel box asks instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace kb::appstate {

// Choices of the error dialog.
enum ErrorChoice : int { kChoiceNone = 0, kChoiceIgnore = 1, kChoiceRetry = 2, kChoiceAbort = 3 };

// What the dialog is given: the error text, the caption, the detail lines (the call chain), and
// the flag numbers (ignore 1 or 0, retry 2 or 0, abort 3 when aborting leaves a protected block,
// else 0).
struct ErrorDialogRequest {
    std::string text;
    std::string caption;
    std::vector<std::string> details;
    int ignoreFlags = 0;
    int retryFlags = 0;
    int abortFlags = 0;
};
// Shows the dialog modally and answers its choice (ErrorChoice).
using ErrorDialogHook = std::function<int(const ErrorDialogRequest&)>;
// Installs the dialog; an empty hook puts back the message box. Answers the previous hook.
ErrorDialogHook setErrorDialogHook(ErrorDialogHook hook);

// Ends the program with the exit code after an abort outside any protected block. The default
// closes all work areas (closeAllWorkAreasHook) and calls std::exit. A replacement that returns
// makes the handler answer false.
using EndProgramHook = std::function<void(int exitCode)>;
EndProgramHook setEndProgramHook(EndProgramHook hook);
// Closes every open table; installed by the data layer.
void setCloseAllWorkAreasHook(std::function<void()> hook);

// From the moment the shutdown flag is set the handler answers every error with NIL at once.
void setShutdown(bool on = true);
bool isShutdown();

// Three tones before the question when on; off by default.
void setBeepOnError(bool on);
bool beepOnError();

// The default handler. Its quiet answer to a sharing or lock violation sets core::netErr().
core::Value qDefError(core::Error& error);
// The same for any value: an ErrorObject is handled as its record, any other value becomes a
// record of generic code 28 ("not an error") that can default.
core::Value qDefErrorValue(const core::Value& value);

// The error text: one line per property that is set, each ended by CR LF.
std::string qErrorMessage(const core::Error& error);
// The call-chain part: header and one entry per active routine (at most 20), as separate
// lines without line ends; empty when no routine is active.
std::vector<std::string> callChainLines(int maxLevels = 20);

// Installs qDefError as the handler of every run-time error for the rest of the process (once;
// further calls do nothing). Call it first, before any scoped handler is installed.
void installDefaultErrorHandler();

// The state of the error dialog: which buttons are usable, the captions, and the choice the
// user made. The GUI form shows it and calls ignore/retry/cancel from its buttons.
class ErrorDialogModel {
  public:
    // caption: nullopt when the caller gave no text (the caption becomes "Fehler").
    // details: nullopt when the caller gave no array (the detail box stays empty).
    ErrorDialogModel(std::optional<std::string> text, std::optional<std::string> caption,
                     std::optional<std::vector<std::string>> details, int ignoreFlags,
                     int retryFlags, int abortFlags);
    explicit ErrorDialogModel(const ErrorDialogRequest& request);

    const std::string& windowCaption() const { return caption_; }
    const std::string& messageText() const { return text_; }
    const std::vector<std::string>& details() const { return details_; }
    // Every detail line followed by CR LF.
    std::string detailText() const;
    const std::string& originalCaption() const { return originalCaption_; }
    const std::string& originalText() const { return originalText_; }

    bool ignoreEnabled() const { return ignoreEnabled_; }
    bool retryEnabled() const { return retryEnabled_; }
    const std::string& cancelCaption() const { return cancelCaption_; }
    static std::string ignoreCaption();
    static std::string retryCaption();
    static std::string printCaption();
    static std::string templateCaption();
    // The button that has the focus when the dialog opens.
    static constexpr int kFocusControlId = 102;
    // The button that Enter presses: "Ignorieren", the answer that loses nothing.
    static constexpr int kDefaultControlId = 103;

    int choice() const { return choice_; }
    // The buttons: each sets the choice; the form then ends the dialog.
    void ignore() { choice_ = kChoiceIgnore; }
    void retry() { choice_ = kChoiceRetry; }
    void cancel() { choice_ = kChoiceAbort; }

  private:
    std::string text_, caption_;
    std::string originalText_, originalCaption_;
    std::vector<std::string> details_;
    bool ignoreEnabled_ = false, retryEnabled_ = false;
    std::string cancelCaption_;
    int choice_ = kChoiceNone;
};

// The printout of an error report as positioned lines. y grows upward from the bottom of the
// printable area (so every step down subtracts); no page break is made: lines below the area
// are lost by the printer.
struct ErrorPrintMetrics {
    int left = 0;           // left of the printable area
    int top = 0;            // top of the printable area
    int width = 0;          // width of the printable area
    int captionHeight = 0;  // height of "TestText" in the caption font
    int bodyHeight = 0;     // height of "TestText" in the body font
    // Printed width of a text in the body font.
    std::function<int(std::string_view)> bodyWidth;
};
struct ErrorPrintLine {
    int x = 0;
    int y = 0;
    bool captionFont = false;
    std::string text;
};
std::vector<ErrorPrintLine> errorPrintLayout(const ErrorPrintMetrics& metrics,
                                             const std::string& caption, const std::string& text,
                                             const std::vector<std::string>& details);

}  // namespace kb::appstate
