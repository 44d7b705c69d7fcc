#include "platform/core/Collation.h"

#include <algorithm>
#include <vector>

#include "platform/core/CodePage.h"

namespace kb::core {

namespace {

std::array<uint8_t, 256> makeWeights() {
    // Each moved letter and the byte it follows.
    static constexpr std::pair<unsigned char, unsigned char> kMoved[] = {
        {0xC4, 'A'}, {0xD6, 'O'}, {0xDC, 'U'}, {0xE4, 'a'}, {0xF6, 'o'}, {0xDF, 's'}, {0xFC, 'u'},
    };
    std::vector<unsigned char> order;
    order.reserve(256);
    for (int b = 0; b < 256; ++b) {
        const auto moved = std::find_if(std::begin(kMoved), std::end(kMoved),
                                        [b](const auto& m) { return m.first == b; });
        if (moved == std::end(kMoved)) order.push_back(static_cast<unsigned char>(b));
    }
    for (const auto& [letter, base] : kMoved) {
        const auto at = std::find(order.begin(), order.end(), base);
        order.insert(at + 1, letter);
    }
    std::array<uint8_t, 256> weights{};
    for (size_t i = 0; i < order.size(); ++i) weights[order[i]] = static_cast<uint8_t>(i);
    return weights;
}

}  // namespace

const std::array<uint8_t, 256>& collationWeights() {
    static const std::array<uint8_t, 256> weights = makeWeights();
    return weights;
}

int collateCp1252(std::string_view a, std::string_view b) {
    const auto& w = collationWeights();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = w[static_cast<unsigned char>(a[i])];
        const uint8_t y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int collateUtf8(std::string_view a, std::string_view b) {
    // Decoded a character at a time: comparisons in expressions run for every record of a scan.
    const auto& w = collationWeights();
    auto next = [&w](std::string_view s, size_t& i) -> uint8_t {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            return w[c];
        }
        const int v = unicodeToCp1252(utf8Decode(s, i));
        return w[static_cast<unsigned char>(v < 0 ? '?' : v)];
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint8_t x = next(a, i);
        const uint8_t y = next(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace kb::core
