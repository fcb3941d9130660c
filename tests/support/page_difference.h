#pragma once

// How far a page picture is from a reference picture of the same page, tolerant of what two
// rasterisers of the same page legitimately do differently: place things up to a couple of
// pixels apart and smooth edges their own way.
//
// Both pictures are cut into 8 x 8 pixel cells. A cell differs when its mean grey is more than
// kCellTolerance away from every window of the other picture within kShift pixels of it, looked
// at from both sides. A cell of the reference is lost when it holds ink and our picture has no
// ink at all within kShift pixels around it: content the reference shows and ours does not.

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace folivane::testing {

struct PageDifference {
    double differingShare = 0; // of all cells
    int differingCells = 0;
    int lostCells = 0;         // reference ink with no ink of ours near it
    int cells = 0;
};

namespace detail {

constexpr int kCell = 8;
constexpr int kShift = 2;
constexpr int kCellTolerance = 40;  // grey levels of a cell's mean
constexpr int kInk = 128;           // a pixel darker than this is ink
constexpr int kFaintInk = 200;      // ours counts as drawn from this darkness on
constexpr int kInkPixelsInCell = 4; // a reference cell with fewer ink pixels is not content

// Summed-area table over a w x h grid, one row and column of zeros in front.
class Integral {
public:
    template <typename F>
    Integral(const QImage &grey, F value) : m_w(grey.width() + 1), m_h(grey.height() + 1), m_sum(std::size_t(m_w) * m_h, 0)
    {
        for (int y = 0; y < grey.height(); ++y) {
            const uchar *row = grey.constScanLine(y);
            std::int64_t line = 0;
            for (int x = 0; x < grey.width(); ++x) {
                line += value(row[x]);
                at(x + 1, y + 1) = at(x + 1, y) + line;
            }
        }
    }
    // Sum over [x0, x1) x [y0, y1), clipped to the picture.
    std::int64_t sum(int x0, int y0, int x1, int y1) const
    {
        x0 = std::clamp(x0, 0, m_w - 1);
        x1 = std::clamp(x1, 0, m_w - 1);
        y0 = std::clamp(y0, 0, m_h - 1);
        y1 = std::clamp(y1, 0, m_h - 1);
        if (x1 <= x0 || y1 <= y0)
            return 0;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }

private:
    std::int64_t &at(int x, int y) { return m_sum[std::size_t(y) * m_w + x]; }
    std::int64_t at(int x, int y) const { return m_sum[std::size_t(y) * m_w + x]; }
    int m_w, m_h;
    std::vector<std::int64_t> m_sum;
};

// Cells of a that no nearby window of b matches in mean grey (flags set in differs).
inline void MarkDiffering(const Integral &a, const Integral &b, int cellsX, int cellsY, std::vector<char> &differs)
{
    const int area = kCell * kCell;
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            const int x = cx * kCell;
            const int y = cy * kCell;
            const std::int64_t mean = a.sum(x, y, x + kCell, y + kCell);
            bool matched = false;
            for (int dy = -kShift; dy <= kShift && !matched; ++dy)
                for (int dx = -kShift; dx <= kShift && !matched; ++dx)
                    matched = std::abs(b.sum(x + dx, y + dy, x + dx + kCell, y + dy + kCell) - mean) <= std::int64_t(kCellTolerance) * area;
            if (!matched)
                differs[std::size_t(cy) * cellsX + cx] = 1;
        }
    }
}

} // namespace detail

// ours and reference should show the same page; sizes may differ by a pixel or two.
inline PageDifference ComparePages(const QImage &ours, const QImage &reference)
{
    using namespace detail;
    const QImage a = ours.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = reference.convertToFormat(QImage::Format_Grayscale8);
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    const int cellsX = w / kCell;
    const int cellsY = h / kCell;
    PageDifference d;
    d.cells = cellsX * cellsY;
    if (d.cells == 0)
        return d;
    const auto grey = [](uchar v) { return std::int64_t(v); };
    const Integral greyA(a, grey), greyB(b, grey);
    std::vector<char> differs(std::size_t(d.cells), 0);
    MarkDiffering(greyA, greyB, cellsX, cellsY, differs);
    MarkDiffering(greyB, greyA, cellsX, cellsY, differs);
    d.differingCells = int(std::count(differs.begin(), differs.end(), 1));
    d.differingShare = double(d.differingCells) / d.cells;

    const Integral inkB(b, [](uchar v) { return std::int64_t(v < kInk); });
    const Integral faintA(a, [](uchar v) { return std::int64_t(v < kFaintInk); });
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            const int x = cx * kCell;
            const int y = cy * kCell;
            if (inkB.sum(x, y, x + kCell, y + kCell) >= kInkPixelsInCell &&
                faintA.sum(x - kShift, y - kShift, x + kCell + kShift, y + kCell + kShift) == 0)
                ++d.lostCells;
        }
    }
    return d;
}

} // namespace folivane::testing
