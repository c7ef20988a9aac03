// The desktop's message box over the game, in the game's popup art: a ribbon title, the message and an
// OK button. It swallows every touch and holds the keyboard while it is shown (Enter, Space and Back
// press OK), so nothing beneath is played until it is read. Several messages stack, the newest on top.
//
// Shown on the director's overlay node (host/HostOverlay.h), it is drawn in the game's own frames, so it
// never stands over a picture the game has already taken off the screen (a platform dialog that stops
// the frame loop shows whatever the last frame held, such as a finished video countdown).
#pragma once

#include <functional>
#include <string>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"

namespace nubo {

class MessageCard : public engine::Layer {
public:
    using CloseHandler = std::function<void()>;

    static engine::RefPtr<MessageCard> create(const std::string& title, const std::string& text,
                                              CloseHandler onClose = nullptr);
    // The engine's message-box presenter for the game: shows a card with the title and the text.
    static void present(const std::string& title, const std::string& text);

    void onEnter() override;
    void onExit() override;

    // OK: the card leaves the screen, then tells its owner.
    void close();

    const engine::Label* getTextLabel() const { return text_.get(); }
    engine::MenuItem* getOkButton() const { return ok_.get(); }
    bool hasClosed() const { return closed_; }

protected:
    explicit MessageCard(CloseHandler onClose) : onClose_(std::move(onClose)) {}

private:
    void build(const std::string& title, const std::string& text);
    void registerListeners();

    CloseHandler onClose_;
    bool closed_ = false;
    engine::RefPtr<engine::Label> text_;
    engine::RefPtr<engine::MenuItemSprite> ok_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> swallow_;
    engine::RefPtr<engine::EventListenerKeyboard> keys_;
};

}  // namespace nubo
