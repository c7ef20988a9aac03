// The one Renderer implementation, over an SDL_Renderer (engine-private). The window backend gives it
// the window's accelerated renderer, the headless backend a software renderer drawing into an
// offscreen surface; the drawing code is the same, so a scene draws the same on both.
//
// Implements: textured quads (axis-aligned ones as plain copies with flips and quarter turns, others
// as geometry; on a GPU, resampled regions are sampled half a texel inside so neighbours never bleed in),
// triangles, filled quads, wide lines, alpha and additive blending, nested clip rectangles (the design
// area is the outermost clip, so letterbox bars stay black), the show-all mapping of the view.
// GPU copies of textures belong to this renderer: made on first draw, refreshed when a texture's pixels
// change, destroyed after the frame in which their texture died, and all of them with the renderer.
// Once a copy is made, a texture read from a file lets its own decoded pixels go (Texture2D).
// On the software renderer, smoothly scaled copies drawn again and again at one size are drawn from
// pre-stretched copies (ScaledCopyCache), and opaque pictures drawn untinted and opaque fills skip
// blending: each lands the pixels SDL's own scaled or blended drawing would.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/backend/ScaledCopyCache.h"

namespace engine {

class GLView;

class SdlRenderer : public Renderer {
public:
    // renderer is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the whole output to black and maps design points with the view's fit from here on.
    void beginFrame(const GLView& view);
    // Releases GPU copies of textures that no longer exist.
    void endFrame();
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    size_t getGpuTextureCount() const { return textures_.size(); }
    const ScaledCopyCache& getScaledCopies() const { return scaledCopies_; }

    using Renderer::drawTriangles;
    void drawQuad(const Texture2D& texture, const Vertex quad[4], BlendMode blend) override;
    void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t count, BlendMode blend) override;
    void fillQuad(const Vec2 corners[4], const Color4B& color) override;
    void drawLine(const Vec2& from, const Vec2& to, float width, const Color4B& color) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

private:
    struct GpuTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        bool antiAlias = true;
        bool opaque = false;  // every pixel's alpha is 255
        std::weak_ptr<bool> alive;
    };

    GpuTexture* gpuTexture(const Texture2D& texture);
    // A renderer texture holding the RGBA32 surface's pixels, and whether they are all opaque;
    // nullptr when it cannot be made.
    SDL_Texture* upload(SDL_Surface& rgba, bool& opaque);
    SDL_FPoint toPixel(const Vec2& p) const;
    bool copyUpright(const Texture2D& texture, const GpuTexture& gpu, const SDL_FPoint p[4], const SDL_FPoint uv[4],
                     const Color4B& tint, BlendMode blend);
    bool insideClip(const SDL_Rect& r) const;
    void applyClip();
    void drawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount,
                      BlendMode blend);

    SDL_Renderer* renderer_;
    bool software_ = true;  // SDL's software renderer (the headless backend, or a window without a GPU)
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::vector<SDL_Rect> clips_;
    float scale_ = 1.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float designHeight_ = 0.0f;
    std::vector<SDL_Vertex> scratch_;
    ScaledCopyCache scaledCopies_;
};

}  // namespace engine
