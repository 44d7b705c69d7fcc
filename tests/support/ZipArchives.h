#pragma once
// Archives made hostile after they were written: the sizes their entries claim rewritten.

#include <cstdint>
#include <string>

#include "support/TempDir.h"

namespace kb::test {

// Rewrites the uncompressed size that every entry claims, in its local and its central header.
inline void setZipClaimedSizes(const std::string& archive, uint32_t size) {
    std::string bytes = slurp(archive);
    auto claim = [&](const std::string& signature, size_t sizeOffset) {
        for (size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4))
            for (int k = 0; k < 4; ++k)
                bytes[at + sizeOffset + k] = static_cast<char>(size >> (8 * k));
    };
    claim(std::string("PK\3\4", 4), 22);
    claim(std::string("PK\1\2", 4), 24);
    spit(archive, bytes);
}

}  // namespace kb::test
