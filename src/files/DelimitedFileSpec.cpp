/*
 * Turns captions and values into delimited lines, gathers them in memory as CP1252 and writes them
 * out in blocks. create() has to succeed before a line is accepted; header and records then both
 * go through put(), which calls flush() once enough has gathered. failed_ ties the steps together:
 * once it is set, put() refuses lines and close() discards the new file instead of committing it.
 */
#include "files/DelimitedFileSpec.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/core/CodePage.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/os/FaultInjection.h"

namespace kb::files {

namespace {
constexpr size_t kFlushAt = 64 * 1024;
}

DelimitedFileSpec::DelimitedFileSpec(std::string fullPath, char delimiter, NumberText numbers)
    : fullPath_(std::move(fullPath)), delimiter_(delimiter), numbers_(numbers) {}

// An open file is finished as by close(), so the lines put so far are committed unless a write
// failed; only an explicit close() tells the caller the result.
DelimitedFileSpec::~DelimitedFileSpec() {
    if (file_.isOpen()) close();
}

bool DelimitedFileSpec::create() {
    if (file_.isOpen()) close();
    // Reset after the close above, which can itself set the flag for the previous file.
    failed_ = false;
    buffer_.clear();
    if (!file_.open(fullPath_, 0644)) failed_ = true;
    return !failed_;
}

std::string DelimitedFileSpec::valueText(const core::Value& v, char delimiter, NumberText numbers) {
    switch (v.type()) {
        case core::ValueType::Nil:
            return {};
        case core::ValueType::Logical:
            return v.asLogical() ? "T" : "F";
        case core::ValueType::Number: {
            std::string t = core::allTrim(v.toText());
            if (numbers == NumberText::Point) {
                std::replace(t.begin(), t.end(), core::runtime().decimalSep, '.');
                return t;
            }
            // With a decimal comma, 12,5 is quoted when the delimiter is a comma and stays bare
            // when it is a semicolon.
            if (t.find(delimiter) != std::string::npos) t = "\"" + t + "\"";
            return t;
        }
        case core::ValueType::Date:
            return v.toText();
        default:
            break;
    }
    const std::string raw = core::rTrim(v.isString() ? v.asString() : v.toText());
    std::string out;
    out.reserve(raw.size() + 2);
    out += '"';
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Only the pair is dropped; a lone CR or LF stays in the text.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += c == '"' ? '\'' : c;
    }
    out += '"';
    return out;
}

bool DelimitedFileSpec::put(const std::string& utf8Line) {
    if (!file_.isOpen() || failed_) return false;
    buffer_ += core::utf8ToCp1252(utf8Line);
    buffer_ += "\r\n";
    // The limit is tested after appending, so the buffer can pass it by part of a line.
    return buffer_.size() < kFlushAt || flush();
}

bool DelimitedFileSpec::flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = os::io::write(file_.fd(), buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure too, or the loop might never end.
        if (n <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return !failed_;
}

bool DelimitedFileSpec::writeHeader(const std::vector<std::string>& captions) {
    std::string line;
    for (size_t i = 0; i < captions.size(); ++i) {
        if (i) line += delimiter_;
        line += captions[i];
    }
    return put(line);
}

bool DelimitedFileSpec::writeRecord(const std::vector<core::Value>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) line += delimiter_;
        line += valueText(values[i], delimiter_, numbers_);
    }
    return put(line);
}

bool DelimitedFileSpec::close() {
    if (!file_.isOpen()) return false;
    if (!failed_) flush();
    // Tested after the flush, since that last write can fail as well.
    if (failed_)
        file_.discard();
    else if (!file_.commit())
        failed_ = true;
    return !failed_;
}

}  // namespace kb::files
