#pragma once
// The FoxPro memo file (.FPT): a 512-byte header with the next free block and the block size
// (both big-endian), then memos that each start on a block boundary with an 8-byte block
// header (type: 1 text, 0 picture/binary; length of the data, big-endian) and run over as
// many consecutive blocks as they need.
//
// A memo is never rewritten in place: a changed memo goes into new blocks at the end and the
// record's pointer moves to it when the record is written. Until then the old text stays
// intact, so a record that is not committed (or a crash) never sees half a memo. The old
// blocks become free space that packing the table reclaims.
//
// The same class reads and writes the dBase III memo file (.DBT) of tables opened for the
// "DBFNTX" driver: a 512-byte header whose first four bytes (little-endian) hold the next free
// block, blocks of 512 bytes, and memos that start on a block boundary and end with two 0x1A
// bytes. Changed memos go to new blocks at the end there too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kb::rdd {

class FptFile {
  public:
    static constexpr int kHeaderSize = 512;
    // The longest memo read or written (64 MB): a longer one is damage, never an allocation.
    static constexpr uint32_t kMaxMemoLength = 64u << 20;
    static constexpr int kDefaultBlockSize = 64;
    static constexpr int kDbtBlockSize = 512;
    enum class Layout { Fpt, Dbt };

    // Opens an existing memo file; null after raising an error. With readDamaged a file whose
    // header is damaged (cut short, or block size 0) opens all the same, with the default block
    // size, so that the memos it still holds can be read out: headerFault() tells what was
    // wrong, and a block that is not headed as a memo reads as damaged.
    static std::unique_ptr<FptFile> open(const std::string& path, bool readOnly, bool shared,
                                         Layout layout = Layout::Fpt, bool readDamaged = false);
    // Creates (or empties) a memo file; false after raising an error.
    [[nodiscard]] static bool create(const std::string& path, int blockSize = kDefaultBlockSize);

    ~FptFile();
    FptFile(const FptFile&) = delete;
    FptFile& operator=(const FptFile&) = delete;

    // Block 0 (an empty pointer) gives an empty memo. False after raising an error when the
    // pointer lies outside the file, inside the header, or the length runs past the end.
    bool read(uint32_t block, std::string& out, uint32_t* type = nullptr);
    // Writes a new memo; its first block, 0 after raising an error. Empty data gives 0.
    uint32_t write(std::string_view data, uint32_t type = 1);
    // Back to an empty memo file (zap, pack).
    [[nodiscard]] bool reset();
    [[nodiscard]] bool sync();

    int blockSize() const { return blockSize_; }
    Layout layout() const { return layout_; }
    const std::string& fileName() const { return path_; }
    // What was wrong with the header of a file opened with readDamaged; "" for a sound one.
    const std::string& headerFault() const { return headerFault_; }
    int fd() const { return fd_; }

  private:
    FptFile() = default;
    bool readHeader(uint32_t& nextFree, bool readDamaged);
    uint64_t fileSize() const;
    bool readDbt(uint64_t offset, uint64_t size, std::string& out);
    // Resizes out; an allocation failure is the driver's memory error (false, out empty).
    bool sized(std::string& out, size_t length);

    int fd_ = -1;
    std::string path_;
    int blockSize_ = kDefaultBlockSize;
    bool readOnly_ = false;
    bool shared_ = true;
    Layout layout_ = Layout::Fpt;
    std::string headerFault_;
};

}  // namespace kb::rdd
