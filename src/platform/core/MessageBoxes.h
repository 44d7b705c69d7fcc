#pragma once
// The five modal message boxes with their fixed conventions of icon, buttons, preselected
// button and beep, and the plain beep. All go through services(), so that tests can answer
// them.
//
// Owner rule A (errBox, msgBox): an owner given is used; a NIL owner means the program's window
// that is active at that moment (services().activeWindow()), or no owner when none is. A null
// object given as owner gives a box without owner.
// Owner rule B (yesNoBox, noYesBox, retryCancelBox): the owner given, or none; these never look
// up the active window.
// errBox and msgBox show the description of a hyper label (an object answering DESCRIPTION)
// given as text.

#include <string_view>

#include "platform/core/Value.h"

namespace kb::core {

// Caption resString(5455, "Fehler"), stop icon, OK, beep. Answers the reply (1 = OK).
int errBox(const Value& owner, const Value& text);
// Caption when it is a string (else empty), information icon, OK. Beeps unless a logical is
// given as quiet (TRUE and FALSE alike silence it). Answers NIL.
Value msgBox(const Value& owner, const Value& caption, const Value& text,
             const Value& quiet = Value());
// Question icon, Yes and No, Yes preselected, no beep: true exactly when the reply is Yes.
bool yesNoBox(const ObjectPtr& owner, std::string_view caption, std::string_view text);
// As yesNoBox with No preselected.
bool noYesBox(const ObjectPtr& owner, std::string_view caption, std::string_view text);
// Question icon, Yes, No and Cancel, Yes preselected, no beep: the reply (kReplyYes, kReplyNo,
// or kReplyCancel, which Esc gives too).
int yesNoCancelBox(const ObjectPtr& owner, std::string_view caption, std::string_view text);
// Question icon, Retry and Cancel (Cancel preselected on request), beep: true for Retry, false
// for Cancel (also the answer to Esc).
bool retryCancelBox(const ObjectPtr& owner, std::string_view caption, std::string_view text,
                    bool preselectCancel = false);
// The system beep with the sound number; without a number the simple beep (all 32 bits set).
// True when the sound was played.
bool msgBeep(const Value& sound = Value());

}  // namespace kb::core
