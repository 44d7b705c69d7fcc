/*
 * Checks how errors travel: protected blocks that a break jumps out to, the chain of routine
 * markers, and the stack of error handlers. Raising an error asks the innermost handler, whose
 * answer means retry or not; a handler may instead break, which carries a value to the recover
 * function of the nearest protected block. Block depth, markers and handlers are state shared
 * between the tests, so each scope has to restore it on the way out, also during unwinding.
 * Several tests therefore end by checking that depth or handler state.
 */
#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/StringTable.h"

namespace kb::core {
namespace {

TEST(Protect, BreakReachesTheNearestProtectedBlock) {
    std::vector<std::string> log;
    bool outerDone = protect(
        [&] {
            bool innerDone = protect(
                [&] {
                    log.push_back("inner body");
                    breakTo(Value(42));
                    log.push_back("not reached");
                },
                [&](const Value& v) { log.push_back("inner recover " + v.toText()); });
            // A body ended by a break makes protect return false even though the recovery ran;
            // true means the body reached its end. The depth of 1 shows that the inner block is
            // already closed while the outer one is still open.
            EXPECT_FALSE(innerDone);
            EXPECT_EQ(protectedDepth(), 1);
            log.push_back("outer continues");
        },
        [&](const Value&) { log.push_back("outer recover"); });
    EXPECT_TRUE(outerDone);
    EXPECT_EQ(log, (std::vector<std::string>{"inner body", "inner recover 42", "outer continues"}));
    EXPECT_EQ(protectedDepth(), 0);
    EXPECT_FALSE(inProtectedBlock());
}

TEST(Protect, BreakOutsideAnyBlockDoesNothing) {
    // With no block to go to, the break returns false and execution simply goes on, so callers
    // must be ready for it to return.
    EXPECT_FALSE(breakTo(Value(1)));
    bool recovered = false;
    EXPECT_TRUE(protect([] {}, [&](const Value&) { recovered = true; }));
    EXPECT_FALSE(recovered);
}

TEST(Protect, OtherExceptionsPassAndLeaveTheDepthRight) {
    // Only breaks are caught. A foreign exception passes through, but the depth must still be
    // counted down, or later code would believe it is inside a block.
    EXPECT_THROW(protect([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(protectedDepth(), 0);
}

// Puts one marker on the chain per level and takes the snapshot at the deepest one, while the
// markers of the 25 levels are still in place.
void recurse(int n, std::vector<CallFrame>& seen) {
    static const char* const names[] = {
        "R0",  "R1",  "R2",  "R3",  "R4",  "R5",  "R6",  "R7",  "R8",  "R9",  "R10", "R11", "R12",
        "R13", "R14", "R15", "R16", "R17", "R18", "R19", "R20", "R21", "R22", "R23", "R24"};
    KB_ROUTINE(names[n]);
    if (n == 24)
        seen = callChain();
    else
        recurse(n + 1, seen);
}

TEST(CallChain, InnermostFirstAndCutAtTwenty) {
    {
        KB_ROUTINE("OUTER");
        {
            KB_ROUTINE("INNER");
            auto chain = callChain();
            ASSERT_EQ(chain.size(), 2u);
            EXPECT_STREQ(chain[0].name, "INNER");
            EXPECT_STREQ(chain[1].name, "OUTER");
            // Each frame holds a source line, and the inner marker stands further down in this
            // test.
            EXPECT_GT(chain[0].line, chain[1].line);
        }
        EXPECT_EQ(callDepth(), 1);
    }
    std::vector<CallFrame> seen;
    recurse(0, seen);
    // Of 25 nested routines the innermost 20 are kept, R24 down to R5; R4 to R0 are cut off.
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_STREQ(seen[0].name, "R24");
    EXPECT_STREQ(seen[19].name, "R5");
    EXPECT_EQ(callDepth(), 0);
}

TEST(CallChain, BreakUnwindsTheMarkers) {
    KB_ROUTINE("CALLER");
    protect([] {
        KB_ROUTINE("FAILING");
        breakTo(Value());
    });
    // The marker set in the broken body is gone while the one of this test remains. Without that
    // cleanup, later chains would list routines that had already been left.
    ASSERT_EQ(callChain().size(), 1u);
    EXPECT_STREQ(callChain()[0].name, "CALLER");
}

TEST(ErrorHandlers, NestedScopesAnswerInnermostFirst) {
    std::vector<std::string> seen;
    ErrorHandlerScope outer([&](Error& e) {
        seen.push_back("outer " + e.description);
        return Value(false);
    });
    {
        ErrorHandlerScope inner([&](Error& e) {
            seen.push_back("inner " + e.description);
            return Value(true);
        });
        Error e;
        e.description = "a";
        e.canRetry = true;
        EXPECT_TRUE(answerIsRetry(raiseError(e)));
        // The record is passed by reference and counts how often it was raised, so the same object
        // must be raised again for a retry to be counted.
        EXPECT_EQ(e.tries, 1);
        EXPECT_TRUE(answerIsRetry(raiseError(e)));
        EXPECT_EQ(e.tries, 2);
    }
    Error e;
    e.description = "b";
    EXPECT_FALSE(answerIsRetry(raiseError(e)));
    EXPECT_EQ(seen, (std::vector<std::string>{"inner a", "inner a", "outer b"}));
}

TEST(ErrorHandlers, AnErrorInsideAHandlerReachesTheHandlerBelow) {
    std::vector<std::string> seen;
    ErrorHandlerScope below([&](Error& e) {
        seen.push_back("below " + e.description);
        return Value(false);
    });
    // While a handler runs, an error raised inside it goes to the next one below. If it came back
    // to the same handler, this one would call itself without end.
    ErrorHandlerScope top([&](Error& e) {
        seen.push_back("top " + e.description);
        Error inner;
        inner.description = "inside";
        raiseError(inner);
        return Value(true);
    });
    Error e;
    e.description = "first";
    // The answer to the inner error is dropped; the retry comes from the top handler's own return
    // value.
    EXPECT_TRUE(answerIsRetry(raiseError(e)));
    // The top handler is back in place afterwards.
    Error again;
    again.description = "second";
    raiseError(again);
    EXPECT_EQ(seen, (std::vector<std::string>{"top first", "below inside", "top second",
                                              "below inside"}));
}

TEST(ErrorHandlers, WithoutHandlerTheDefaultIsTaken) {
    // A handler left over from another test would answer in place of the default, so this must
    // hold before the rest means anything.
    ASSERT_FALSE(hasErrorHandler());
    Error e;
    e.genCode = kGenOpen;
    e.fileName = "POS.DBF";
    e.canDefault = true;
    // Without a handler the record itself decides: one that allows a default is answered with
    // logical false, and one that allows a substitute with an empty value of the wanted type.
    Value answer = raiseError(e);
    EXPECT_TRUE(answer.isLogical());
    EXPECT_FALSE(answer.asLogical());
    Error s;
    s.canSubstitute = true;
    s.substituteType = kTypeString;
    Value sub = raiseError(s);
    EXPECT_TRUE(sub.isString());
    EXPECT_EQ(sub.asString(), "");
}

TEST(ErrorHandlers, AbortLeavesToTheProtectedBlockWithTheRecord) {
    ErrorHandlerScope handler([](Error& e) -> Value {
        // The break leaves the handler and the raising body in one go. The record travels inside a
        // shared object, so the recover function can still read it after the body's local record
        // is gone. The return below is reached only if no protected block is open.
        breakTo(Value(std::make_shared<ErrorObject>(e)));
        return Value(false);
    });
    int recoveredCode = 0;
    bool done = protect(
        [] {
            Error e;
            e.genCode = kGenWrite;
            raiseError(e);
            ADD_FAILURE() << "the abort returned";
        },
        [&](const Value& v) {
            auto* rec = dynamic_cast<ErrorObject*>(v.asObject().get());
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->className().name(), "ERROR");
            recoveredCode = rec->error.genCode;
        });
    EXPECT_FALSE(done);
    EXPECT_EQ(recoveredCode, kGenWrite);
    EXPECT_TRUE(hasErrorHandler());  // the handler was put back during the unwinding
}

TEST(ErrorTexts, TheGenericTextsComeFromTheStringTable) {
    EXPECT_EQ(genCodeText(kGenOpen), resString(1821, "x"));
    EXPECT_EQ(genCodeText(99), "Fehler 99");
}

}  // namespace
}  // namespace kb::core
