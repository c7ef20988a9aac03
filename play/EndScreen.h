// The win and lose screens at a level's end: title, stars (a won normal level), the score on its
// plate, and the share, menu, next-or-replay and video buttons.
#pragma once

#include <string>

#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace nubo {

class PopupTopLayer;

class EndScreen {
public:
    using Callback = engine::MenuItem::Callback;

    struct Handlers {
        Callback share;
        Callback menu;
        Callback middle;  // "next" on the win screen, "replay" on the lose screen
        Callback video;
    };

    struct Content {
        bool win = false;
        int stars = 0;  // 1..3 on a won normal level; 0 shows no stars
        int score = 0;
        bool videoReady = false;  // the video button shows only when a video can play now
    };

    // A layer ready to be added to the scene at z-order 10; its picture is popping in.
    static engine::RefPtr<PopupTopLayer> build(const engine::Size& visible, const std::string& languageCode,
                                               const Content& content, Handlers handlers);
};

}  // namespace nubo
