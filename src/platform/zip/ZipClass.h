#pragma once
// ZIP archives: the class ZIPCLASS that backups, update packages, the imports from a backup and
// the preview's packing go through. An object is created with (owner, archive path, resource
// module), given its members and used for one ZIP or UNZIP, which answer a logical only; the
// reason of a failure is kept in lastError() for the log (never the password).
//
// INCLUDE holds blank-separated tokens; a token in double quotes keeps its blanks.
// - Packing: each token is a file or a pattern ("*", "?"; "*.*" matches every name) in its
//   folder, matched in any letter case, without recursion. Entries are stored under the bare
//   file names. A named file that is missing or unreadable fails the ZIP; a pattern that
//   matches nothing adds nothing.
// - Unpacking: each token is a bare name or a pattern, matched case-insensitively on an entry's
//   base name; an empty INCLUDE selects every entry. A named entry that the archive lacks is no
//   failure.
// OPTIONS: callers append to it; " -s" followed by the password (bare, or in double quotes
// when it holds blanks) sets the password. Other options have no effect.
//
// With a password ZIP encrypts every entry with AES-256; UNZIP reads AES and the traditional
// PKWARE encryption. Archives are refused as a whole when any entry is named with "..", an
// absolute path or a drive, or is a symbolic link: nothing is written then. Unpacked entries go
// to temporary files in DESTPATH and are renamed into place only once every selected entry was
// read and its CRC checked, so a failed UNZIP leaves the folder as it was. A link standing at a
// target name is replaced, never followed. ZIP opens every file once, as a regular file and
// without following a link, before the archive is touched, and packs from those descriptors;
// it writes the new archive beside the old one and renames it into place once it is complete;
// a failure keeps the old archive.
//
// SPANDISK has no effect: the archive is always one file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace kb::zip {

class ZipClass : public core::Object {
    KB_OBJECT(ZipClass)
  public:
    // By name: ZIPCLASS{owner, archive path, resource module}.
    explicit ZipClass(core::Args args);
    ZipClass(core::ObjectPtr owner, std::string archivePath, core::Value resourceModule = {});
    ~ZipClass() override;

    const std::string& include() const { return include_; }
    void include(std::string value) { include_ = std::move(value); }
    const std::string& options() const { return options_; }
    void options(std::string value) { options_ = std::move(value); }
    const std::string& destPath() const { return destPath_; }
    void destPath(std::string value) { destPath_ = std::move(value); }
    bool overwrite() const { return overwrite_; }
    void overwrite(bool on) { overwrite_ = on; }
    bool spanDisk() const { return spanDisk_; }
    void spanDisk(bool on) { spanDisk_ = on; }
    // The most the selected entries of an UNZIP may claim to unpack to, together, in bytes;
    // 0 (the default) for no bound but the free space of DESTPATH.
    uint64_t maxUnpackedSize() const { return maxUnpacked_; }
    void maxUnpackedSize(uint64_t bytes) { maxUnpacked_ = bytes; }

    const std::string& archivePath() const { return archive_; }
    const core::ObjectPtr& owner() const { return owner_; }

    // True when the device holding the path (or its nearest existing parent) is removable, as
    // the kernel flags it.
    bool removableDisk(const std::string& path) const;
    // Packs the INCLUDE files into the archive, replacing an existing archive.
    bool zip();
    // Writes the entries named by INCLUDE into DESTPATH.
    bool unzip();
    // The names that UNZIP would write the archive's file entries under (their base names), in
    // archive order, read from the archive's directory alone: nothing is unpacked or decrypted.
    // Nullopt when the archive cannot be opened (lastError() says why).
    std::optional<std::vector<std::string>> entryNames();

    // Why the last ZIP or UNZIP failed; "" after a success.
    const std::string& lastError() const { return lastError_; }
    // When the last UNZIP refused an archive that is not damaged (it claims more than
    // maxUnpackedSize, or its entries use an AES variant that the library here cannot read),
    // lastError() is a text for the user: the caller shows it in place of a damaged archive's.
    bool refusedSoundArchive() const { return refusedSound_; }

  private:
    class Unpacking;
    bool fail(std::string text);

    core::ObjectPtr owner_;
    std::string archive_;
    core::Value resourceModule_;
    std::string include_;
    std::string options_;
    std::string destPath_;
    bool overwrite_ = false;
    bool spanDisk_ = false;
    uint64_t maxUnpacked_ = 0;
    std::string lastError_;
    bool refusedSound_ = false;
};

// The INCLUDE tokens: separated by blanks, a double-quoted token keeps its blanks (the quotes
// are dropped).
std::vector<std::string> splitIncludeTokens(std::string_view include);
// The password of an option text: the last " -s" option, bare or in double quotes; "" for none.
std::string passwordFromOptions(std::string_view options);
// The removable flag of a block device (major, minor) as the kernel's sysfs tree under sysRoot
// shows it (the partition's disk for a partition); false for a device that has none.
bool deviceIsRemovable(unsigned major, unsigned minor, const std::string& sysRoot = "/sys");

// Registers ZIPCLASS in the class registry (create by name).
void registerZipClasses();

}  // namespace kb::zip
