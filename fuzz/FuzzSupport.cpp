/*
 * Keeps the inputs of a fuzzing process in one folder whose name carries the process id, so
 * parallel workers do not overwrite each other's files; putFile and clearScratch both reach it
 * through scratchFolder, which creates it once.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kb::fuzz {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string f = std::string(base) + "/kb-fuzz-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::string putFile(const std::string& name, std::string_view bytes) {
    const std::string path = scratchFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void clearScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), ec)) {
        // The error_code overload passes over an entry that cannot be removed instead of throwing.
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

QuietErrors::QuietErrors() : scope_([](core::Error&) { return core::Value(false); }) {}

}  // namespace kb::fuzz
