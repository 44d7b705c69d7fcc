#pragma once

namespace kb::core::detail {
extern const char16_t kCp1252High[128];
extern const char16_t kCp850High[128];
extern const unsigned char kCp1252Upper[256];
extern const unsigned char kCp1252Lower[256];
}  // namespace kb::core::detail
