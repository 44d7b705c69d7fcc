#pragma once
// Raw output: bytes handed unchanged to a named printer queue through "lp -o raw". The lp
// program is started with an argument list (never a shell), the bytes go to its standard
// input. Its path can be replaced, so that tests capture the job with a stand-in.
#include <string>
#include <string_view>

namespace kb::print {

enum class RawPrintError { None, Open, Start, Write };

struct RawPrintResult {
    RawPrintError error = RawPrintError::None;
    std::string detail;  // for the log: what failed and why
    explicit operator bool() const { return error == RawPrintError::None; }
};

// "lp" (found on PATH) unless set; an empty path restores the default.
void setLpProgram(std::string path);
const std::string& lpProgram();

// Sends the bytes as one raw job. An empty printer means the default queue. Open: the program
// could not be started or the printer name is not usable; Write: the bytes could not all be
// handed over; Start: lp refused the job (non-zero exit).
RawPrintResult printRaw(const std::string& printer, std::string_view bytes,
                        const std::string& documentName = {});
// The same for a file, preceded by an initialisation sequence.
RawPrintResult printRawFile(const std::string& printer, const std::string& file,
                            std::string_view initSequence, const std::string& documentName = {});

}  // namespace kb::print
