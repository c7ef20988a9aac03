// Drawing with SDL_Renderer: copies for axis-aligned quads, SDL_RenderGeometry for the rest.
#include "engine/backend/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/backend/SdlImage.h"

namespace engine {

namespace {

constexpr float kAlignEpsilon = 0.01f;

bool near(float a, float b) { return std::fabs(a - b) < kAlignEpsilon; }

SDL_BlendMode toSdl(BlendMode mode) { return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

SDL_Color toSdl(const Color4B& c) { return {c.r, c.g, c.b, c.a}; }

// Corners bl, br, tr, tl on screen form an upright rectangle (possibly mirrored).
bool isUpright(const SDL_FPoint p[4]) {
    return near(p[0].y, p[1].y) && near(p[2].y, p[3].y) && near(p[0].x, p[3].x) && near(p[1].x, p[2].x);
}

// Corners bl, br, tr, tl turned a quarter: each edge of the quad runs along the other axis.
bool isQuarterTurned(const SDL_FPoint uv[4]) {
    return near(uv[0].x, uv[1].x) && near(uv[1].y, uv[2].y) && near(uv[2].x, uv[3].x) && near(uv[3].y, uv[0].y);
}

// Where SDL_RenderCopyEx puts the source point (s, t) (0..1 from the source's top left) for a
// destination rectangle, a flip and a clockwise angle about the rectangle's centre.
SDL_FPoint copyExPlaces(const SDL_FRect& dst, int flip, int quarterTurns, float s, float t) {
    if (flip & SDL_FLIP_HORIZONTAL) s = 1 - s;
    if (flip & SDL_FLIP_VERTICAL) t = 1 - t;
    float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    float x = dst.x + s * dst.w - cx, y = dst.y + t * dst.h - cy;
    for (int i = 0; i < quarterTurns; ++i) {
        float nx = -y, ny = x;  // a quarter turn clockwise on screen (y down)
        x = nx;
        y = ny;
    }
    return {cx + x, cy + y};
}

// Whether drawing the texture region onto the screen quad scales it (by more than half a pixel).
bool isResampled(const SDL_FPoint p[4], const SDL_FPoint uv[4]) {
    auto span = [](const SDL_FPoint& a, const SDL_FPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); };
    return std::fabs(span(p[0], p[1]) - span(uv[0], uv[1])) > 0.5f || std::fabs(span(p[0], p[3]) - span(uv[0], uv[3])) > 0.5f;
}

// Moves each texture coordinate half a texel towards the region's centre (regions of at least 2 texels).
void insetHalfTexel(Vec2 tc[4], float textureWidth, float textureHeight) {
    float cx = (tc[0].x + tc[1].x + tc[2].x + tc[3].x) / 4, cy = (tc[0].y + tc[1].y + tc[2].y + tc[3].y) / 4;
    float hx = 0.5f / textureWidth, hy = 0.5f / textureHeight;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(tc[i].x - cx) >= 2 * hx) tc[i].x += tc[i].x < cx ? hx : -hx;
        if (std::fabs(tc[i].y - cy) >= 2 * hy) tc[i].y += tc[i].y < cy ? hy : -hy;
    }
}

}  // namespace

// An axis-aligned quad whose texture region is axis-aligned too (turned by quarters or not): one plain copy, with the
// flip and turn that put every texture corner on its screen corner. (SDL's software renderer reads
// such geometry as a plain rectangle and loses the turn, so it must never reach drawGeometry.)
bool SdlRenderer::copyUpright(const Texture2D& texture, const GpuTexture& gpu, const SDL_FPoint p[4],
                              const SDL_FPoint uv[4], const Color4B& tint, BlendMode blend) {
    float minU = std::min({uv[0].x, uv[1].x, uv[2].x, uv[3].x}), maxU = std::max({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
    float minV = std::min({uv[0].y, uv[1].y, uv[2].y, uv[3].y}), maxV = std::max({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
    float minX = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), maxX = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    float minY = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), maxY = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    SDL_Rect src{static_cast<int>(std::lround(minU)), static_cast<int>(std::lround(minV)),
                 static_cast<int>(std::lround(maxU - minU)), static_cast<int>(std::lround(maxV - minV))};
    if (maxX - minX < 0.01f || maxY - minY < 0.01f || src.w <= 0 || src.h <= 0) return true;  // nothing to draw
    for (int turns = 0; turns < 4; turns += 1) {
        // Turned by a quarter, the rectangle handed to SDL has the screen rectangle's sides swapped.
        SDL_FRect dst{minX, minY, maxX - minX, maxY - minY};
        if (turns % 2) {
            float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
            dst = {cx - (maxY - minY) / 2, cy - (maxX - minX) / 2, maxY - minY, maxX - minX};
        }
        for (int flip = 0; flip < 4; ++flip) {  // SDL_FLIP_HORIZONTAL is 1, SDL_FLIP_VERTICAL 2
            bool fits = true;
            for (int i = 0; i < 4 && fits; ++i) {
                float s = (uv[i].x - minU) / (maxU - minU), t = (uv[i].y - minV) / (maxV - minV);
                SDL_FPoint at = copyExPlaces(dst, flip, turns, s, t);
                fits = std::fabs(at.x - p[i].x) < 0.05f && std::fabs(at.y - p[i].y) < 0.05f;
            }
            if (!fits) continue;
            SDL_Texture* tex = gpu.texture;
            bool opaque = gpu.opaque;
            if (software_ && turns == 0) {
                // The software copy cuts position and size to whole pixels separately, which leaves a
                // one-pixel gap between pieces that share an edge (nine-slice parts); snapping both edges
                // to the nearest pixel makes neighbours meet exactly.
                float x0 = std::round(minX), y0 = std::round(minY);
                dst = {x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
                if (dst.w < 1.0f || dst.h < 1.0f) return true;  // thinner than a pixel: nothing to draw
            }
            // What SDL's software copy covers: the destination cut down to whole pixels.
            SDL_Rect covered{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                             static_cast<int>(dst.h)};
            bool scaled = covered.w != src.w || covered.h != src.h;
            // Only unclipped copies: SDL stretches just the visible part of a clipped one, sampled a little differently.
            if (software_ && scaled && turns == 0 && flip == 0 && texture.isAntiAlias() && insideClip(covered)) {
                ScaledCopyCache::Copy copy = scaledCopies_.find(texture, gpu.texture, src, covered.w, covered.h);
                if (copy.texture) {
                    tex = copy.texture;
                    opaque = copy.opaque;
                    src = {0, 0, covered.w, covered.h};
                    dst.w = static_cast<float>(covered.w);
                    dst.h = static_cast<float>(covered.h);
                    scaled = false;
                }
            }
            // Opaque pixels drawn untinted land the same unblended, and a plain copy is far cheaper than a
            // blend (a nearest-pixel stretch unblended samples differently, so that one still blends).
            bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
            bool plain = software_ && opaque && untinted && blend == BlendMode::Alpha && (!scaled || texture.isAntiAlias());
            SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(tex, tint.a);
            SDL_SetTextureBlendMode(tex, plain ? SDL_BLENDMODE_NONE : toSdl(blend));
            SDL_RenderCopyExF(renderer_, tex, &src, &dst, 90.0 * turns, nullptr, static_cast<SDL_RendererFlip>(flip));
            return true;
        }
    }
    return false;
}

// Room for several boards' worth of tiles at a few sizes each (8 MB of pixels).
constexpr size_t kScaledCopyBudgetPixels = size_t{1} << 21;

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), scaledCopies_(renderer, kScaledCopyBudgetPixels) {
    SDL_RendererInfo info{};
    software_ = !renderer || (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, gpu] : textures_) SDL_DestroyTexture(gpu.texture);
}

void SdlRenderer::beginFrame(const GLView& view) {
    scale_ = view.getScale();
    Rect vp = view.getViewportInPixels();
    offsetX_ = vp.origin.x;
    offsetY_ = vp.origin.y;
    designHeight_ = view.getDesignResolutionSize().height;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    clips_.clear();
    clips_.push_back({static_cast<int>(std::lround(vp.origin.x)), static_cast<int>(std::lround(vp.origin.y)),
                      static_cast<int>(std::lround(vp.size.width)), static_cast<int>(std::lround(vp.size.height))});
    applyClip();
}

void SdlRenderer::endFrame() {
    scaledCopies_.endFrame();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.alive.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_FPoint SdlRenderer::toPixel(const Vec2& p) const {
    return {offsetX_ + p.x * scale_, offsetY_ + (designHeight_ - p.y) * scale_};
}

SdlRenderer::GpuTexture* SdlRenderer::gpuTexture(const Texture2D& texture) {
    if (texture.isEmpty()) return nullptr;
    GpuTexture& gpu = textures_[texture.getId()];
    if (gpu.texture && gpu.version != texture.getVersion()) {
        SDL_DestroyTexture(gpu.texture);
        gpu.texture = nullptr;
    }
    if (!gpu.texture) {
        const TexturePixels* pixels = texture.getPixels();
        bool opaque = false;
        gpu.texture = pixels ? upload(*pixels->surface, opaque) : nullptr;
        if (!gpu.texture) {
            log("renderer: cannot upload a %dx%d texture: %s", texture.getPixelsWide(), texture.getPixelsHigh(),
                SDL_GetError());
            textures_.erase(texture.getId());
            return nullptr;
        }
        gpu.version = texture.getVersion();
        gpu.opaque = opaque;
        // The flag is made on demand and only read here: asking for it does not change the texture.
        gpu.alive = const_cast<Texture2D&>(texture).aliveFlag();
        SDL_SetTextureBlendMode(gpu.texture, SDL_BLENDMODE_BLEND);
        gpu.antiAlias = !texture.isAntiAlias();  // forces the scale mode to be set below
        texture.releasePixelsKeptInFile();
    }
    if (gpu.antiAlias != texture.isAntiAlias()) {
        gpu.antiAlias = texture.isAntiAlias();
        SDL_SetTextureScaleMode(gpu.texture, gpu.antiAlias ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return &gpu;
}

namespace {
// The pixels in ARGB8888 at `pixels`, and whether they are all opaque. Any other format than RGBA32
// (which every texture's pixels have today) goes through SDL.
bool convertInto(SDL_Surface& rgba, void* pixels, int pitch, bool& opaque) {
    if (sdlimage::copyToARGB8888(rgba, pixels, pitch, opaque)) return true;
    opaque = sdlimage::isOpaque(&rgba);
    return SDL_ConvertPixels(rgba.w, rgba.h, rgba.format->format, rgba.pixels, rgba.pitch, SDL_PIXELFORMAT_ARGB8888,
                             pixels, pitch) == 0;
}
}  // namespace

// Uploaded in the renderer's own pixel order, so that software blits take their fast paths. The software
// renderer's textures are plain surfaces that a lock hands out: converting straight into one needs no
// third copy, and the scaled-copy cache reads its regions back the same way. A whole picture (the
// splash is 1136 x 640) is converted in the frame it is first drawn, so the conversion is the game's
// own single pass, which also finds whether the picture is opaque.
SDL_Texture* SdlRenderer::upload(SDL_Surface& rgba, bool& opaque) {
    if (!software_) {
        SurfacePtr converted(SDL_CreateRGBSurfaceWithFormat(0, rgba.w, rgba.h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!converted || !convertInto(rgba, converted->pixels, converted->pitch, opaque)) return nullptr;
        return SDL_CreateTextureFromSurface(renderer_, converted.get());
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rgba.w, rgba.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    const bool converted = convertInto(rgba, pixels, pitch, opaque);
    SDL_UnlockTexture(texture);
    if (!converted) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

bool SdlRenderer::insideClip(const SDL_Rect& r) const {
    if (clips_.empty()) return false;
    const SDL_Rect& c = clips_.back();
    return r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h;
}

void SdlRenderer::drawQuad(const Texture2D& texture, const Vertex quad[4], BlendMode blend) {
    if (clips_.empty() || clips_.back().w <= 0 || clips_.back().h <= 0) return;
    const Color4B& tint = quad[0].color;
    if (tint.a == 0) return;
    GpuTexture* gpu = gpuTexture(texture);
    if (!gpu) return;
    SDL_Texture* tex = gpu->texture;
    const float tw = static_cast<float>(texture.getPixelsWide());
    const float th = static_cast<float>(texture.getPixelsHigh());
    SDL_FPoint p[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = toPixel(quad[i].position);
        uv[i] = {quad[i].texCoord.x * tw, quad[i].texCoord.y * th};
    }
    const bool axisAligned = (isUpright(p) || isQuarterTurned(p)) && (isUpright(uv) || isQuarterTurned(uv));
    if (axisAligned && (software_ || !texture.isAntiAlias() || !isResampled(p, uv))) {
        if (copyUpright(texture, *gpu, p, uv, tint, blend)) return;
    }
    SDL_Vertex v[4];
    Vec2 tc[4] = {quad[0].texCoord, quad[1].texCoord, quad[2].texCoord, quad[3].texCoord};
    // A GPU filtering smoothly samples half a texel past a region's edge, blending in whatever lies
    // next to it in the texture (the next atlas frame, the next nine-slice piece); sampling half a
    // texel inside keeps every region to itself. (The software renderer's stretch stays inside.)
    if (!software_ && texture.isAntiAlias()) insetHalfTexel(tc, tw, th);
    for (int i = 0; i < 4; ++i) v[i] = {p[i], toSdl(tint), {tc[i].x, tc[i].y}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawGeometry(tex, v, 4, kIndices, 6, blend);
}

void SdlRenderer::drawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                               int indexCount, BlendMode blend) {
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, toSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(blend));
    }
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indexCount);
}

void SdlRenderer::drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t count, BlendMode blend) {
    if (clips_.empty() || clips_.back().w <= 0 || clips_.back().h <= 0) return;
    count -= count % 3;
    if (count == 0) return;
    GpuTexture* gpu = texture ? gpuTexture(*texture) : nullptr;
    if (texture && !gpu) return;
    SDL_Texture* tex = gpu ? gpu->texture : nullptr;
    scratch_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        scratch_[i] = {toPixel(vertices[i].position), toSdl(vertices[i].color),
                       {vertices[i].texCoord.x, vertices[i].texCoord.y}};
    }
    drawGeometry(tex, scratch_.data(), static_cast<int>(count), nullptr, 0, blend);
}

void SdlRenderer::fillQuad(const Vec2 corners[4], const Color4B& color) {
    if (clips_.empty() || clips_.back().w <= 0 || clips_.back().h <= 0 || color.a == 0) return;
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = toPixel(corners[i]);
    if (isUpright(p)) {
        SDL_FRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(p[1].x - p[0].x),
                    std::fabs(p[0].y - p[3].y)};
        // An opaque colour blended lands the colour itself; filled unblended it is a plain fill, far cheaper.
        SDL_SetRenderDrawBlendMode(renderer_, software_ && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {p[i], toSdl(color), {0, 0}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawGeometry(nullptr, v, 4, kIndices, 6, BlendMode::Alpha);
}

void SdlRenderer::drawLine(const Vec2& from, const Vec2& to, float width, const Color4B& color) {
    if (clips_.empty() || clips_.back().w <= 0 || clips_.back().h <= 0 || color.a == 0) return;
    SDL_FPoint a = toPixel(from), b = toPixel(to);
    float pixels = width * scale_;
    if (pixels <= 1.5f) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
        return;
    }
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-4f) return;
    float nx = -dy / len * pixels / 2, ny = dx / len * pixels / 2;
    SDL_Color c = toSdl(color);
    SDL_Vertex v[4] = {{{a.x + nx, a.y + ny}, c, {0, 0}},
                       {{b.x + nx, b.y + ny}, c, {0, 0}},
                       {{b.x - nx, b.y - ny}, c, {0, 0}},
                       {{a.x - nx, a.y - ny}, c, {0, 0}}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawGeometry(nullptr, v, 4, kIndices, 6, BlendMode::Alpha);
}

void SdlRenderer::pushClip(const Rect& worldRect) {
    SDL_FPoint tl = toPixel({worldRect.minX(), worldRect.maxY()});
    SDL_FPoint br = toPixel({worldRect.maxX(), worldRect.minY()});
    int x0 = static_cast<int>(std::lround(std::min(tl.x, br.x)));
    int y0 = static_cast<int>(std::lround(std::min(tl.y, br.y)));
    int x1 = static_cast<int>(std::lround(std::max(tl.x, br.x)));
    int y1 = static_cast<int>(std::lround(std::max(tl.y, br.y)));
    if (!clips_.empty()) {
        const SDL_Rect& c = clips_.back();
        x0 = std::max(x0, c.x);
        y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.w);
        y1 = std::min(y1, c.y + c.h);
    }
    clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.size() > 1) clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect& c = clips_.back();
    // An empty clip is never handed to SDL (which would read it as "no clip"); the draw calls skip instead.
    if (c.w > 0 && c.h > 0) SDL_RenderSetClipRect(renderer_, &c);
}

}  // namespace engine
