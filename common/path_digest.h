#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace folivane {

// A 128-bit digest of a path, 16 bytes however long the path: for sets of millions of paths.
struct PathDigest {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const PathDigest &) const = default;

    static PathDigest Of(const QString &path);

    struct Hash {
        std::size_t operator()(const PathDigest &d) const { return static_cast<std::size_t>(d.low ^ (d.high * 31)); }
    };
};

} // namespace folivane
