// Helpers both backends share (engine-private): drawing the director's frame through an SdlRenderer,
// reading it back into a texture.
#pragma once

#include <SDL.h>

#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace engine {

class SdlRenderer;

namespace sdlframe {

// Sizes the director's view to the frame, then clears and draws the running scene and the
// notification node.
void drawDirector(SdlRenderer& renderer, int pixelsWide, int pixelsHigh);
// The renderer's whole output as RGBA; nullptr (logged) when it cannot be read.
RefPtr<Texture2D> capture(SDL_Renderer* renderer);

}  // namespace sdlframe
}  // namespace engine
