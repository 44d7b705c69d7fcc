#pragma once
// Plain files named by their full path: opened or created on request, read by lines, blocks or
// whole, written as text, lines or raw bytes. Text is UTF-8 in memory and CP1252 on disk; the
// operations ending in "Oem" use CP850 on disk instead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kb::files {

// Drive, folder (with its trailing separator), file name and extension (with its dot).
struct PathParts {
    std::string drive, path, fileName, extension;
};
PathParts qSplitPath(std::string_view fullPath);

// A number in base 35, digits "0"-"9" and "A"-"Y"; 0 gives an empty text.
std::string number2CharString(uint32_t n);

class FFileSpec {
  public:
    explicit FFileSpec(std::string fullPath = {});
    virtual ~FFileSpec();
    FFileSpec(const FFileSpec&) = delete;
    FFileSpec& operator=(const FFileSpec&) = delete;

    const std::string& fullPath() const { return fullPath_; }
    // An empty text clears the path.
    void setFullPath(std::string_view path);
    PathParts parts() const { return qSplitPath(fullPath_); }

    // Creates the file, or replaces a file or link at its name with a fresh empty one (never
    // writing through the link); closes an open one first. A FIFO, a device or a folder at
    // the name is refused.
    virtual bool create();
    // mode 0: read only, 2: read and write. A link at the name is not followed, and anything
    // but a regular file is refused without waiting.
    bool open(int mode = 0);
    virtual void close();
    bool isOpen() const { return fd_ >= 0; }
    int handle() const { return fd_ >= 0 ? fd_ : 0; }
    bool eof() const { return eof_; }

    // A line ended by CR LF (or a lone LF), without the line end.
    std::string readLine(size_t longest = 0);
    std::string readLineOem(size_t longest = 0);
    // A line ended by LF; every CR in it removed; a line longer than `longest` comes in pieces.
    std::string readLineLf(size_t longest = 256);
    std::string readBuffer(size_t count);
    std::string readBufferOem(size_t count);

    size_t write(std::string_view text);
    size_t writeLine(std::string_view text);
    size_t writeLineOem(std::string_view text);
    size_t writePtr(const void* data, size_t count);
    size_t closePage();

    int64_t seek(int64_t offset, int origin);
    int64_t goTop();
    int64_t goBottom();
    int64_t currentPos() const;
    int64_t setCurrentPos(const core::Value& pos);

    // The whole file; the position is unchanged. A file longer than kContentMax (or one that
    // cannot be read) shows a message naming it, breaks off the current operation and gives
    // empty text; contentRefused() then tells the caller that nothing was loaded.
    static constexpr size_t kContentMax = size_t(16) << 20;
    std::string getContent();
    bool contentRefused() const { return contentRefused_; }

  protected:
    std::string fullPath_;
    int fd_ = -1;
    bool eof_ = false;
    bool contentRefused_ = false;

    bool openWith(int flags);

  private:
    std::string readLineBytes(size_t longest);
};

// A file with a unique name in the private temporary folder, erased when the object goes.
class TempFileSpec : public FFileSpec {
  public:
    TempFileSpec();
    ~TempFileSpec() override;
    bool create() override;
    // Closes the file; it stays on disk until the object is destroyed.
    void close() override;
    bool created() const { return created_; }

  private:
    bool created_ = false;
};

// A text with a zero-terminated copy in memory for functions that write into a buffer.
class ApiString {
  public:
    explicit ApiString(std::string text) : text_(std::move(text)) {}
    // The copy (text length + 2 bytes), made on first use; later uses give the same block.
    char* asPsz();
    // The copy up to its first zero byte once it exists, else the text given.
    std::string asString() const;

  private:
    std::string text_;
    std::vector<char> block_;
};

// Lists of values as delimited lines.
class CsvFileSpec : public FFileSpec {
  public:
    CsvFileSpec(std::string fullPath, const core::Value& separator = {},
                const core::Value& delimiter = {});
    [[nodiscard]] bool writeRecord(const std::vector<core::Value>& values);

  private:
    std::string separator_ = ",";
    std::string delimiter_ = "\"";
};

}  // namespace kb::files
