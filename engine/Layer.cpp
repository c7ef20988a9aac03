/*
 * Takes the director's visible size once, when the layer is constructed.
 */
#include "engine/Layer.h"

#include "engine/Director.h"

namespace engine {

RefPtr<Layer> Layer::create() { return RefPtr<Layer>(new Layer()); }

Layer::Layer() { setContentSize(Director::getInstance().getVisibleSize()); }

}  // namespace engine
