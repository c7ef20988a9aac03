/*
 * Hands out new listeners of three kinds, each already held by a RefPtr; the constructors are
 * private, so callers obtain one here.
 */
#include "engine/EventListener.h"

namespace engine {

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard());
}

RefPtr<EventListenerTextInput> EventListenerTextInput::create() {
    return RefPtr<EventListenerTextInput>(new EventListenerTextInput());
}

}  // namespace engine
