/*
 * Holds a picture as rows of 8-bit RGBA and draws rectangles, parallelograms and lines into it on
 * the CPU, then encodes it or writes it out as PNG. The drawing calls work out which pixels a
 * shape covers and hand each one to BlendPixel, which applies the picture's bounds, the clip and
 * the alpha mixing. Shapes are tested at pixel centres with half-open ranges. The clip is state
 * shared by later drawing calls, so set it before drawing and clear it afterwards.
 */
#include "engine/render/RenderImage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "engine/assets/MediaCodecs.h"

namespace engine {

RenderImage::RenderImage(int width, int height, Color fill) {
    // A size of zero or less leaves the picture empty; EncodePng then returns an empty string and
    // WritePng fails.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    rgba_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    Color32 c = fill;
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = c.r;
        rgba_[i + 1] = c.g;
        rgba_[i + 2] = c.b;
        rgba_[i + 3] = c.a;
    }
}

Color32 RenderImage::GetPixel(int x, int y) const {
    // Reading outside the picture gives transparent black; the clip does not affect reads.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* p = At(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void RenderImage::SetClip(float x0, float y0, float x1, float y1) {
    // One NaN or infinite bound makes the sum non-finite, and the previous clip then stays in
    // force.
    if (!std::isfinite(x0 + y0 + x1 + y1)) return;
    // Pixel i is kept when its centre i + 0.5 lies in [x0, x1); clamped before the conversion.
    auto edge = [](float v) { return static_cast<int>(std::ceil(std::clamp(v - 0.5f, -1.0f, 1.0e8f))); };
    // Swapped corners are accepted. With x from 2.5 to 4.5 the edges become 2 and 4, so pixels 2
    // and 3 are kept: centre 2.5 is in, centre 4.5 is out.
    clipX0_ = edge(std::min(x0, x1));
    clipX1_ = edge(std::max(x0, x1));
    clipY0_ = edge(std::min(y0, y1));
    clipY1_ = edge(std::max(y0, y1));
}

void RenderImage::ClearClip() {
    clipX0_ = clipY0_ = 0;
    clipX1_ = clipY1_ = std::numeric_limits<int>::max();
}

// Overwrites all four channels, alpha included, without blending.
void RenderImage::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || Clipped(x, y)) return;
    std::uint8_t* p = At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void RenderImage::BlendPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || Clipped(x, y)) return;
    const float sa = Mathf::Clamp01(c.a);
    if (sa <= 0.0f) return;
    std::uint8_t* p = At(x, y);
    // An opaque source hides what is below, so the mixing can be skipped.
    if (sa >= 1.0f) {
        Color32 s = c;
        p[0] = s.r;
        p[1] = s.g;
        p[2] = s.b;
        p[3] = 255;
        return;
    }
    // Non-premultiplied "source over": the result's alpha, and colours weighted by it.
    const float da = p[3] / 255.0f;
    // Never zero, since sa is above zero here, so the division in channel is defined. With sa =
    // 0.5 over da = 0.5, oa is 0.75 and the source colour weighs 0.5 / 0.75, two thirds.
    const float oa = sa + da * (1.0f - sa);
    auto channel = [&](float src, std::uint8_t dst) {
        return (Mathf::Clamp01(src) * sa + dst / 255.0f * da * (1.0f - sa)) / oa;
    };
    Color32 out = Color{channel(c.r, p[0]), channel(c.g, p[1]), channel(c.b, p[2]), oa};
    p[0] = out.r;
    p[1] = out.g;
    p[2] = out.b;
    p[3] = out.a;
}

// Assigns a freshly built picture over this one, so the old pixels are replaced rather than
// blended, even where c is translucent or a clip is set.
void RenderImage::Fill(Color c) { *this = RenderImage(width_, height_, c); }

void RenderImage::FillRect(float x0, float y0, float x1, float y1, Color c) {
    if (!std::isfinite(x0 + y0 + x1 + y1)) return;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Pixel i covers [i, i + 1); its centre i + 0.5 lies in [x0, x1) when i >= x0 - 0.5.
    // (Clamped before the conversion: a far-off rectangle must not overflow an int.)
    auto edge = [](float v, int size) {
        return static_cast<int>(std::ceil(std::clamp(v - 0.5f, 0.0f, static_cast<float>(size))));
    };
    // On a picture 10 wide, x from -3 to 2.5 gives 0 and 2, so columns 0 and 1 are filled.
    // Rectangles sharing an edge never blend the same pixel twice.
    const int ix0 = edge(x0, width_), iy0 = edge(y0, height_);
    const int ix1 = edge(x1, width_), iy1 = edge(y1, height_);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) BlendPixel(x, y, c);
}

namespace {

// Calls visit(x, y, u, v) for every pixel of the image whose centre lies in the
// parallelogram, with (u, v) its coordinates along the two edges.
template <class F>
void ForEachCoveredPixel(int width, int height, Vector2 o, Vector2 eu, Vector2 ev, F&& visit) {
    // In double: the products of far-off (or huge) rectangles overflow a float.
    const double ox = o.x, oy = o.y, ux = eu.x, uy = eu.y, vx = ev.x, vy = ev.y;
    // The cross product of the edges: its size is the area, its sign tells a mirrored shape, which
    // works too. The negated comparison also turns away NaN.
    const double det = ux * vy - uy * vx;
    if (!(std::fabs(det) > 1e-9) || !std::isfinite(det)) return;
    const double xs[4] = {ox, ox + ux, ox + vx, ox + ux + vx};
    const double ys[4] = {oy, oy + uy, oy + vy, oy + uy + vy};
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    if (!std::isfinite(minX + maxX + minY + maxY)) return;
    const double w = width, h = height;
    // The bounding box only limits the search; the u and v test below decides. Clamping comes
    // before the int conversion so that distant corners cannot overflow it.
    const int x0 = static_cast<int>(std::floor(std::clamp(minX, 0.0, w)));
    const int y0 = static_cast<int>(std::floor(std::clamp(minY, 0.0, h)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::clamp(maxX, 0.0, w))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::clamp(maxY, 0.0, h))));
    const double inv = 1.0 / det;
    for (int y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - oy;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - ox;
            // Solves d = u * eu + v * ev by Cramer's rule. With origin (0, 0) and edges (4, 0) and
            // (0, 2), det is 8; pixel (1, 0) has d = (1.5, 0.5), giving u = 0.375 and v = 0.25.
            const double u = (dx * vy - dy * vx) * inv;
            const double v = (ux * dy - uy * dx) * inv;
            if (u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0) visit(x, y, static_cast<float>(u), static_cast<float>(v));
        }
    }
}

}  // namespace

void RenderImage::FillParallelogram(Vector2 origin, Vector2 edgeU, Vector2 edgeV, const Shader& shade) {
    ForEachCoveredPixel(width_, height_, origin, edgeU, edgeV, [&](int x, int y, float u, float v) {
        Color c;
        // A shader that returns false leaves the pixel as it was.
        if (shade(u, v, c)) BlendPixel(x, y, c);
    });
}

void RenderImage::FillParallelogram(Vector2 origin, Vector2 edgeU, Vector2 edgeV, Color c) {
    if (c.a <= 0.0f) return;
    ForEachCoveredPixel(width_, height_, origin, edgeU, edgeV,
                        [&](int x, int y, float, float) { BlendPixel(x, y, c); });
}

void RenderImage::DrawLine(Vector2 a, Vector2 b, Color c) {
    if (!std::isfinite(a.x + a.y + b.x + b.y)) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    // One step per pixel along the longer axis; capped so a wild coordinate costs nothing.
    const float len = std::min(std::max(std::fabs(dx), std::fabs(dy)), 4.0f * (width_ + height_));
    // At least one step, so a line whose ends coincide still draws its pixel and t never divides
    // by zero. From (0, 0) to (4, 2) there are 4 steps, visiting (0, 0), (1, 0), (2, 1), (3, 1)
    // and (4, 2).
    const int steps = std::max(1, static_cast<int>(std::ceil(len)));
    int lastX = -1, lastY = -1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float fx = a.x + dx * t, fy = a.y + dy * t;
        // Skips points off the picture before the int conversion, which could not hold distant
        // coordinates.
        if (fx < -1.0f || fy < -1.0f || fx > static_cast<float>(width_) || fy > static_cast<float>(height_)) continue;
        const int x = static_cast<int>(std::floor(fx));
        const int y = static_cast<int>(std::floor(fy));
        if (x == lastX && y == lastY) continue;  // a translucent line must not blend twice
        BlendPixel(x, y, c);
        lastX = x;
        lastY = y;
    }
}

std::string RenderImage::EncodePng() const {
    if (empty()) return {};
    return engine::EncodePng(width_, height_, rgba_);
}

bool RenderImage::WritePng(const std::string& path, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (path.empty()) return fail("no file name");
    const std::string png = EncodePng();
    if (png.empty()) return fail("the picture could not be encoded");
    // Written beside the target and renamed at the end, so a failed write leaves an existing file
    // at path untouched. The process id keeps two processes from sharing a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Saved at once, because fclose may change errno.
    const int writeErrno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return fail(std::strerror(written ? errno : writeErrno));
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // A separate code, so that the clean-up does not overwrite the rename's error reported
        // below.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return fail(ec.message());
    }
    return true;
}

}  // namespace engine
