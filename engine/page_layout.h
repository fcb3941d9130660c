#pragma once

// The document's pages as LibreOfficeKit lays them out, and as they are printed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace folivane::engine {

// One page of the layout, in twips.
struct PageRect {
    long x = 0, y = 0, w = 0, h = 0;
    // A blank page that the layout inserted (before a section that must start on an odd or even
    // page) has no area; LibreOffice leaves it out when it prints, and so do we.
    bool blank() const;
};

// The layout's answer to "where are the pages": "x, y, w, h; x, y, w, h; ...". Parsing stops
// at the first incomplete rectangle.
std::vector<PageRect> ParsePageRectangles(const char *text);

// Layout page indexes (0-based) of the pages as printed.
std::vector<int> PrintedPages(const std::vector<PageRect> &rects);

// The layout page number (1-based) of a printed page; a page before the first or past the last
// maps outside 1..rects.size() so that the caller can tell.
int LayoutPage(const std::vector<PageRect> &rects, int printed);

// The most pixels a page picture may have: its RGB rows must fit one protocol frame.
std::int64_t MaxPagePixels();

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The picture size of a page at a resolution: size in points x dpi / 72, rounded up (a part of a
// pixel is a pixel, as pdftoppm and pdftocairo size theirs), at least 1 x 1. Both routes use it.
PixelSize PagePixels(double widthPoints, double heightPoints, int dpi);
// The same for a page of the layout, whose size is in twips (1/20 point).
PixelSize PagePixels(const PageRect &rect, int dpi);
// A page rectangle's width and height in points.
std::pair<double, double> PagePoints(const PageRect &rect);

// Empty when the page may be painted; otherwise the sentence that refuses it.
std::string OversizedPage(int page, PixelSize size, int dpi);

} // namespace folivane::engine
