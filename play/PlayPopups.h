// The three popups that interrupt a level (pause, help, the buy-time offer) and the language choice of
// the play screen's localized pictures. Each popup is a dimming, touch-swallowing layer holding one
// centred picture with its buttons; the picture pops in from scale 0.
#pragma once

#include <string>

#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {
class Node;
}

namespace nubo {

class PopupTopLayer;

class PlayPopups {
public:
    using Callback = engine::MenuItem::Callback;

    // The Vietnamese picture when the language code contains "vi" anywhere, else the default one.
    static std::string getTextMuliLanguage(const std::string& defaultName, const std::string& vietnameseName,
                                           const std::string& languageCode);

    // Layers ready to be added to the scene at z-order 10; their pictures are popping in.
    static constexpr const char* kPauseName = "pause-popup";  // the pause popup layer's name
    // The pause: RESUME (its main button), MENU, the corner close (resumes) and, in the other top
    // corner, the gear that opens the options.
    static engine::RefPtr<PopupTopLayer> pause(const engine::Size& visible, const std::string& languageCode,
                                               Callback resume, Callback menu, Callback options);
    // The help page of the mode played: an endless run has its own rules (no stars, time for each pair).
    static engine::RefPtr<PopupTopLayer> help(const engine::Size& visible, int playMode, Callback resume);
    static engine::RefPtr<PopupTopLayer> buyTime(const engine::Size& visible, const std::string& languageCode,
                                                 Callback clock, Callback giveUp);

    // Scale 0, then to finalScale over 0.8 s with an elastic ease-out.
    static void popIn(engine::Node* picture, float finalScale);
};

}  // namespace nubo
