#include "engine/page_layout.h"

#include "engine/protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace folivane::engine {

namespace {
// Inserted blank pages come back as a sliver of a few twips; no real page is this small
// (100 twips is 1.8 mm).
constexpr long kBlankPageTwips = 100;
constexpr double kPointsPerInch = 72.0;
constexpr double kTwipsPerPoint = 20.0;
// Room in the frame for the status byte and the size fields ahead of the pixels.
constexpr std::int64_t kFrameHeader = 64;
} // namespace

bool PageRect::blank() const { return w < kBlankPageTwips || h < kBlankPageTwips; }

std::vector<PageRect> ParsePageRectangles(const char *text)
{
    std::vector<PageRect> rects;
    if (!text)
        return rects;
    const char *p = text;
    while (*p) {
        PageRect r;
        long *fields[] = {&r.x, &r.y, &r.w, &r.h};
        for (long *f : fields) {
            while (*p == ' ' || *p == ',' || *p == ';')
                ++p;
            char *end = nullptr;
            *f = std::strtol(p, &end, 10);
            if (end == p)
                return rects;
            p = end;
        }
        rects.push_back(r);
    }
    return rects;
}

std::vector<int> PrintedPages(const std::vector<PageRect> &rects)
{
    std::vector<int> pages;
    for (int i = 0; i < static_cast<int>(rects.size()); ++i)
        if (!rects[static_cast<std::size_t>(i)].blank())
            pages.push_back(i);
    return pages;
}

int LayoutPage(const std::vector<PageRect> &rects, int printed)
{
    const std::vector<int> pages = PrintedPages(rects);
    if (printed < 1)
        return printed;
    const int count = static_cast<int>(pages.size());
    if (printed > count)
        return (pages.empty() ? 0 : pages.back() + 1) + (printed - count);
    return pages[static_cast<std::size_t>(printed - 1)] + 1;
}

std::int64_t MaxPagePixels() { return (static_cast<std::int64_t>(kMaxFrame) - kFrameHeader) / 3; }

namespace {
int PixelLength(double points, int dpi)
{
    // A length that is whole pixels must not gain one from the error of the division (a
    // millionth of a pixel is far below any real page's fraction).
    constexpr double kWhole = 1e-6;
    return std::max(1, static_cast<int>(std::ceil(points * dpi / kPointsPerInch - kWhole)));
}
} // namespace

PixelSize PagePixels(double widthPoints, double heightPoints, int dpi)
{
    return {PixelLength(widthPoints, dpi), PixelLength(heightPoints, dpi)};
}

PixelSize PagePixels(const PageRect &rect, int dpi)
{
    const auto [width, height] = PagePoints(rect);
    return PagePixels(width, height, dpi);
}

std::pair<double, double> PagePoints(const PageRect &rect)
{
    return {rect.w / kTwipsPerPoint, rect.h / kTwipsPerPoint};
}

std::string OversizedPage(int page, PixelSize size, int dpi)
{
    const std::int64_t pixels = static_cast<std::int64_t>(size.width) * size.height;
    if (pixels <= MaxPagePixels())
        return {};
    return "Page " + std::to_string(page) + " is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels at " + std::to_string(dpi) + " dpi, more than the " + std::to_string(MaxPagePixels() / 1000000) +
           " million pixels a page picture may have; choose a lower resolution.";
}

} // namespace folivane::engine
