// The expression compiler and its function library: any text is compiled and evaluated over
// a record of every field type, and compiled once more as a code block called with arguments.

#include "FuzzSupport.h"
#include "platform/core/Date.h"
#include "platform/macro/MacroCompiler.h"

using namespace kb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietErrors quiet;
    static const macro::ValueMap record = {
        {core::Symbol("NAME"), core::Value("Müller  ")},
        {core::Symbol("N"), core::Value::number(42, 10, 0)},
        {core::Symbol("BETRAG"), core::Value::number(1234.5, 10, 2)},
        {core::Symbol("DATUM"), core::Value(core::Date::fromYmd(2026, 12, 21))},
        {core::Symbol("LEER"), core::Value(core::Date{})},
        {core::Symbol("AKTIV"), core::Value(true)},
    };
    const std::string_view text = fuzz::bytesOf(data, size);
    macro::evaluate(text, record);
    if (macro::MacroBlockPtr block = macro::compile(text)) {
        const core::Value args[] = {core::Value("x"), core::Value(3)};
        macro::evalWithValues(*block, record, args);
    }
    return 0;
}
