// The shop popup (a layer added over a scene, despite its name), opened from the home scene and from
// the play screen's shop button: a rewarded video for a gem, and a close button that also tells a
// waiting game to resume.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

class ShopScene : public PopupTopLayer {
public:
    static constexpr const char* kClosedNotification = "EVENT_RESUME_AFTER_BUY_INAPP";

    // A shop dimming the screen with `colour`, built at once.
    static engine::RefPtr<ShopScene> create(const engine::Color4B& colour);

    void initScene();
    // Plays a rewarded video when one is ready; the gem comes with the host's reward callback.
    void showVideo(engine::Ref* sender);
    // Posts the closed notification, then removes the shop.
    void closeDialogBuySuccess(engine::Ref* sender);

    engine::Sprite* getPanel() const { return panel.get(); }

protected:
    ShopScene() = default;

private:
    engine::Size visibleSize;
    std::string languageCode;
    engine::WeakRef<engine::Sprite> panel;
};

}  // namespace nubo
