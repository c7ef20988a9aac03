// Drawing and reading back one frame.
#include "engine/backend/SdlFrame.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/backend/SdlImage.h"
#include "engine/backend/SdlRenderer.h"

namespace engine::sdlframe {

// Draws the director's scene through an SdlRenderer, and separately copies a renderer's finished
// pixels back into a texture. The view must have its new size before beginFrame, which takes the
// scale, offset and first clip from it. Capturing reads whatever the renderer holds at that
// moment, and draws nothing itself.
void drawDirector(SdlRenderer& renderer, int pixelsWide, int pixelsHigh) {
    auto& director = Director::getInstance();
    GLView* view = director.getOpenGLView();
    Size frame(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    if (!(view->getFrameSize() == frame)) view->setFrameSize(frame);
    renderer.beginFrame(*view);
    director.drawScene(renderer);
    renderer.endFrame();
}

RefPtr<Texture2D> capture(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        log("cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    SurfacePtr surface = sdlimage::createBlank(w, h);
    if (!surface) return nullptr;
    SDL_RenderSetClipRect(renderer, nullptr);
    // The format matches createBlank's RGBA32, so no conversion follows, and passing the surface's
    // own pitch keeps the rows in place.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        log("cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    auto pixels = std::make_unique<TexturePixels>();
    pixels->surface = std::move(surface);
    return Texture2D::createWithPixels(std::move(pixels), std::string());
}

}  // namespace engine::sdlframe
