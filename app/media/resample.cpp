#include "media/resample.h"

#include "media/jpegscratch.h"

#include <algorithm>
#include <cmath>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace Resample
{

namespace
{

// Integer weights keep the two passes fast; 14 bits are far finer than a pixel's 8, and a sum of
// 255 times the whole weight stays well inside an int.
constexpr int kWeightBits = 14;
constexpr int kRegionMargin = 8; // decoded pixels, around the part that is needed

thread_local TScratch t_between;
thread_local std::vector<int> t_sums;

// Which source pixels, with which weights, make each output pixel along one axis. A tent filter
// as wide as one output pixel: bilinear when enlarging, an area average when reducing.
struct TAxisWeights {
    std::vector<int> first; // first source pixel, relative to the region
    std::vector<int> count;
    std::vector<int> offset; // into weights
    std::vector<int> weights;
};

TAxisWeights AxisWeights(int outStart, int outCount, double factor, int regionStart, int regionEnd)
{
    TAxisWeights axis;
    axis.first.resize(size_t(outCount));
    axis.count.resize(size_t(outCount));
    axis.offset.resize(size_t(outCount));
    const double radius = std::max(1.0, factor);
    std::vector<double> raw;
    for (int i = 0; i < outCount; ++i) {
        const double centre = (double(outStart) + i + 0.5) * factor;
        const int lo = std::max(regionStart, int(std::floor(centre - radius)));
        const int hi = std::min(regionEnd, int(std::ceil(centre + radius)));
        raw.clear();
        double total = 0;
        for (int j = lo; j < hi; ++j) {
            const double w = std::max(0.0, 1.0 - std::abs(j + 0.5 - centre) / radius);
            raw.push_back(w);
            total += w;
        }
        axis.first[size_t(i)] = lo - regionStart;
        axis.offset[size_t(i)] = int(axis.weights.size());
        if (total <= 0) {
            // Only at a region's very edge, where the filter covers no pixel of it: the nearest
            // pixel stands in.
            axis.first[size_t(i)]
                = std::clamp(int(centre), regionStart, regionEnd - 1) - regionStart;
            axis.count[size_t(i)] = 1;
            axis.weights.push_back(1 << kWeightBits);
            continue;
        }
        int sum = 0, biggest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            const int w = int(std::lround(raw[k] / total * (1 << kWeightBits)));
            axis.weights.push_back(w);
            sum += w;
            if (w > axis.weights[size_t(axis.offset[size_t(i)]) + size_t(biggest)])
                biggest = int(k);
        }
        // Weights that add up to exactly one keep a plain area plain.
        axis.weights[size_t(axis.offset[size_t(i)]) + size_t(biggest)] += (1 << kWeightBits) - sum;
        axis.count[size_t(i)] = int(raw.size());
    }
    return axis;
}

bool SmoothScale(const TRegion &region, double fx, double fy, const QRect &target, QImage &out)
{
    const QRect &r = region.rect;
    const TAxisWeights xs = AxisWeights(target.x(), target.width(), fx, r.x(), r.x() + r.width());
    const TAxisWeights ys = AxisWeights(target.y(), target.height(), fy, r.y(), r.y() + r.height());

    // One axis at a time: each output pixel then costs the filter's width twice, not its area.
    const int outWidth = target.width();
    const qsizetype betweenStride = qsizetype(outWidth) * 4;
    uchar *between = t_between.Get(size_t(betweenStride) * size_t(r.height()));
    if (!between)
        return false;
    for (int row = 0; row < r.height(); ++row) {
        const uchar *src = region.bits + row * region.stride;
        uchar *dst = between + row * betweenStride;
        for (int x = 0; x < outWidth; ++x) {
            const uchar *s = src + qsizetype(xs.first[size_t(x)]) * 4;
            const int *w = xs.weights.data() + xs.offset[size_t(x)];
            int b = 0, g = 0, rr = 0;
            for (int k = 0, n = xs.count[size_t(x)]; k < n; ++k, s += 4) {
                b += s[0] * w[k];
                g += s[1] * w[k];
                rr += s[2] * w[k];
            }
            constexpr int half = 1 << (kWeightBits - 1);
            dst[x * 4 + 0] = uchar((b + half) >> kWeightBits);
            dst[x * 4 + 1] = uchar((g + half) >> kWeightBits);
            dst[x * 4 + 2] = uchar((rr + half) >> kWeightBits);
            dst[x * 4 + 3] = 0xFF;
        }
    }
    std::vector<int> &sums = t_sums;
    sums.assign(size_t(outWidth) * 4, 0);
    for (int y = 0; y < target.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int *w = ys.weights.data() + ys.offset[size_t(y)];
        for (int k = 0, n = ys.count[size_t(y)]; k < n; ++k) {
            const uchar *src = between + (ys.first[size_t(y)] + k) * betweenStride;
            for (qsizetype i = 0; i < betweenStride; ++i)
                sums[size_t(i)] += src[i] * w[k];
        }
        uchar *dst = out.scanLine(y);
        constexpr int half = 1 << (kWeightBits - 1);
        for (qsizetype i = 0; i < betweenStride; ++i)
            dst[i] = uchar((sums[size_t(i)] + half) >> kWeightBits);
    }
    return true;
}

bool SameSize(double fx, double fy)
{
    return fx == 1.0 && fy == 1.0;
}

} // namespace

// The library's scaled inverse DCT is both the fastest and the best reduction; the smooth scale
// does the rest.
void ChooseDctScale(jpeg_decompress_struct &cinfo, QSize drawSize)
{
    cinfo.scale_denom = 8;
    for (unsigned int m = 1; m <= 8; ++m) {
        cinfo.scale_num = m;
        jpeg_calc_output_dimensions(&cinfo);
        if (cinfo.output_width >= JDIMENSION(drawSize.width())
            && cinfo.output_height >= JDIMENSION(drawSize.height()))
            break;
    }
}

QRect NeededRegion(const QRect &target, double fx, double fy, QSize scaled)
{
    // Decoded pixels just inside a crop's edge are not quite those of a whole decode (the chroma
    // upsampling has no neighbour there), so every region keeps a margin.
    if (SameSize(fx, fy))
        return target.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin)
            & QRect(QPoint(0, 0), scaled);
    // The filter reaches one output pixel (at least one source pixel) past each edge.
    const double rx = std::max(1.0, fx) + kRegionMargin, ry = std::max(1.0, fy) + kRegionMargin;
    const int x0 = int(std::max(0.0, std::floor(target.x() * fx - rx)));
    const int y0 = int(std::max(0.0, std::floor(target.y() * fy - ry)));
    const int x1 = int(std::min(
        double(scaled.width()), std::ceil((double(target.x()) + target.width()) * fx + rx)));
    const int y1 = int(std::min(
        double(scaled.height()), std::ceil((double(target.y()) + target.height()) * fy + ry)));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

bool ToTarget(const TRegion &region, double fx, double fy, const QRect &target, QImage &out)
{
    if (SameSize(fx, fy)) {
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(out.scanLine(y),
                region.bits + qsizetype(y + target.y() - region.rect.y()) * region.stride
                    + qsizetype(target.x() - region.rect.x()) * 4,
                size_t(target.width()) * 4);
        return true;
    }
    const bool ok = SmoothScale(region, fx, fy, target, out);
    t_between.Trim();
    return ok;
}

void CmykRowToRgb(uchar *row, int width, bool inverted)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    for (int x = 0; x < width; ++x) {
        int c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

} // namespace Resample
