// The dimming layer under every popup: a full-screen colour layer that takes every touch no node drawn
// above it claims first, so nothing beneath a popup reacts while the popup's own buttons still work.
// For the keyboard and the gamepad it names the popup's main button (where the focus starts) and its
// way out is the button named "close" (the back key presses it).
#pragma once

#include "engine/EventListener.h"
#include "engine/LayerColor.h"
#include "engine/Ref.h"

namespace nubo {

class PopupTopLayer : public engine::LayerColor {
public:
    static engine::RefPtr<PopupTopLayer> create(const engine::Color4B& color);

    virtual bool onTouchBegan(engine::Touch* touch);
    virtual void onTouchEnded(engine::Touch* touch);
    // Where the keyboard's focus starts on this popup (nullptr: its first button in reading order).
    void setMainButton(engine::Node* button) { mainButton_ = button; }
    engine::Node* getMainButton() const { return mainButton_.get(); }
    static constexpr const char* kCloseButtonName = "close";
    void onEnter() override;
    void onExit() override;
    // The dimming is the layer's own: what the popup shows on it is drawn at full strength.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
               uint8_t parentOpacity) const override;

protected:
    PopupTopLayer() = default;

private:
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::WeakRef<engine::Node> mainButton_;
};

}  // namespace nubo
