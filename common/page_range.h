#pragma once

// Which pages of a document are wanted, by their page number in the document (1-based): every
// page, or a list such as "1-3,7,10-". A value type without I/O.

#include <QString>

#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace folivane {

class PageRange {
public:
    // Every page.
    PageRange() = default;

    // "N", "N-M" (N <= M) and "N-" (N to the end), separated by commas; numbers from 1. Overlaps
    // are allowed. Nullopt, with the reason in *why, for anything else.
    static std::optional<PageRange> Parse(const QString &text, QString *why = nullptr);

    bool isAll() const { return m_all; }
    bool contains(int page) const;
    // Whether any page numbered `page` or later is wanted.
    bool wantsFrom(int page) const;
    // The wanted pages past the last page of a document of pageCount pages, as "5-7,9-"; empty
    // when every wanted page exists.
    QString beyond(int pageCount) const;
    // The range in its normal form: sorted, merged, "1-3,7,10-".
    QString toString() const;

    bool operator==(const PageRange &) const = default;

private:
    static constexpr int kEnd = INT_MAX; // the last page, whatever it is
    bool m_all = true;
    std::vector<std::pair<int, int>> m_spans; // sorted, disjoint, not adjacent; inclusive
};

} // namespace folivane
