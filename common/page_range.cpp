/*
 * Parses page-range text into sorted, merged, inclusive spans and answers membership and reporting
 * questions from them. Parse splits on commas and turns each item into a span, with an open end
 * stored as kEnd. It then sorts and merges the spans, and turns a lone span from page 1 to the end
 * into the every-page value, so both compare equal. contains, wantsFrom, beyond and toString all
 * read that normal form; a default PageRange has m_all set and no spans.
 */
#include "common/page_range.h"

#include <QStringList>

#include <algorithm>

namespace folivane {

namespace {

// A page number: decimal digits only, at least 1.
std::optional<int> PageNumber(const QString &text)
{
    // Digits are checked first so that text such as "+5" or "-2", which toInt would accept, is
    // refused; text with too many digits then fails toInt.
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

// An end equal to `end` prints as open: (5, kEnd) gives "5-", (7, 7) gives "7" and (2, 4) gives
// "2-4".
QString SpanText(int from, int to, int end)
{
    if (to == end)
        return QString::number(from) + QStringLiteral("-");
    if (from == to)
        return QString::number(from);
    return QString::number(from) + QStringLiteral("-") + QString::number(to);
}

} // namespace

std::optional<PageRange> PageRange::Parse(const QString &text, QString *why)
{
    auto refuse = [&](const QString &reason) -> std::optional<PageRange> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (text.isEmpty())
        return refuse(QStringLiteral("the page range is empty"));

    std::vector<std::pair<int, int>> spans;
    for (const QString &item : text.split(u',')) {
        // Without a dash both ends read the same text, so "7" becomes the span (7, 7); "3-" has an
        // empty last part and becomes (3, kEnd).
        const qsizetype dash = item.indexOf(u'-');
        const QString first = dash < 0 ? item : item.left(dash);
        const QString last = dash < 0 ? item : item.mid(dash + 1);
        const std::optional<int> from = PageNumber(first);
        const std::optional<int> to = dash >= 0 && last.isEmpty() ? std::optional<int>(kEnd) : PageNumber(last);
        if (!from || !to)
            return refuse(QStringLiteral("\"%1\" is not a page, a range N-M or an open range N- (pages count from 1)").arg(item));
        if (*from > *to)
            return refuse(QStringLiteral("\"%1\" ends before it starts").arg(item));
        spans.emplace_back(*from, *to);
    }

    // Sorting by start, then end, lets one pass merge: "7,1-3,4" sorts to (1,3),(4,4),(7,7); 4
    // touches 3, so the result is 1-4,7.
    std::sort(spans.begin(), spans.end());
    PageRange range;
    range.m_all = false;
    for (const auto &span : spans) {
        // Sorted by start: a span that overlaps or touches the one before joins it.
        auto *previous = range.m_spans.empty() ? nullptr : &range.m_spans.back();
        // Testing for kEnd first keeps previous->second + 1 from overflowing INT_MAX; an open span
        // swallows every later span.
        if (previous && (previous->second == kEnd || span.first <= previous->second + 1))
            previous->second = std::max(previous->second, span.second);
        else
            range.m_spans.push_back(span);
    }
    if (range.m_spans.size() == 1 && range.m_spans.front() == std::pair<int, int>(1, kEnd))
        return PageRange(); // "1-" is every page
    return range;
}

bool PageRange::contains(int page) const
{
    if (m_all)
        return page >= 1;
    return std::any_of(m_spans.begin(), m_spans.end(), [page](const auto &s) { return page >= s.first && page <= s.second; });
}

bool PageRange::wantsFrom(int page) const
{
    if (m_all)
        return true;
    // Spans are sorted and disjoint, so the last span holds the highest wanted page.
    return !m_spans.empty() && m_spans.back().second >= page;
}

QString PageRange::beyond(int pageCount) const
{
    if (m_all)
        return {};
    QStringList parts;
    for (const auto &[from, to] : m_spans) {
        // An open span asks for whatever pages there are from its start.
        if (to == kEnd ? from <= pageCount : to <= pageCount)
            continue;
        // Only the missing part is listed: with pageCount 5, span (3, 8) gives "6-8" and (9, kEnd)
        // gives "9-", while (3, kEnd) is skipped.
        parts << SpanText(std::max(from, pageCount + 1), to, kEnd);
    }
    return parts.join(u',');
}

QString PageRange::toString() const
{
    // "1-" is the text that Parse turns back into the every-page value.
    if (m_all)
        return QStringLiteral("1-");
    QStringList parts;
    for (const auto &[from, to] : m_spans)
        parts << SpanText(from, to, kEnd);
    return parts.join(u',');
}

} // namespace folivane
