/*
 * Takes the director's visible size once, when a scene is constructed.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

Scene::Scene() {
    setContentSize(Director::getInstance().getVisibleSize());
}

}  // namespace engine
