// A one-line text entry: shows what was typed (or a placeholder while empty), takes the keyboard focus
// when tapped and gives it up when a touch lands anywhere else or Enter is pressed.
//
// While focused it takes typed text (EventListenerTextInput, UTF-8), Backspace (removes the last
// letter with any marks joined to it, so a decomposed "ệ" goes at once) and Enter. Text is kept as
// well-formed UTF-8: malformed bytes and control characters are dropped. A maximum length counts
// letters. Password mode shows one bullet per letter; getString() still gives the text. The hit area is
// the content size when one is set, else the shown text's size.
#pragma once

#include <functional>
#include <string>

#include "engine/EventListener.h"
#include "engine/KeyCode.h"
#include "engine/UIWidget.h"

namespace engine::ui {

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD, ENTER };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static RefPtr<TextField> create(const std::string& placeholder = "", const std::string& fontName = "",
                                    float fontSize = 20.0f);

    void setString(const std::string& text);
    std::string getString() const;
    size_t getStringLength() const { return letters_.size(); }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    // What is drawn now: the placeholder, the text, or its bullets.
    std::string getDisplayedText() const;
    Node* getTextRenderer() const { return renderer_.get(); }

    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(size_t letters);
    size_t getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& bullet);
    // The colour of typed text (white unless set; the placeholder stays grey).
    void setTextColor(const Color4B& color);

    // Focus.
    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return attached_; }

    // What the listeners do while focused; callable directly.
    void insertText(const std::string& utf8);
    void deleteBackward();

    void addEventListener(Callback callback) { callback_ = std::move(callback); }

    void onEnter() override;
    void onExit() override;
    bool hitTest(const Vec2& worldPoint) const override;

protected:
    TextField(const std::string& placeholder, const std::string& fontName, float fontSize);
    ~TextField() override;
    void onTouchEnded(Touch* touch) override;

private:
    void registerInputListeners();
    void removeOutsideListener();
    void onKey(KeyCode key);
    void refreshText();
    void fire(EventType type);
    std::u32string cleaned(const std::string& utf8) const;

    std::u32string letters_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_;
    std::string bullet_ = "\u2022";
    size_t maxLength_ = 0;
    bool maxLengthEnabled_ = false;
    bool password_ = false;
    Color4B textColor_;
    bool attached_ = false;
    Callback callback_;
    RefPtr<Node> renderer_;
    RefPtr<EventListenerTextInput> textListener_;
    RefPtr<EventListenerKeyboard> keyListener_;
    RefPtr<EventListenerTouchOneByOne> outsideListener_;  // sees every touch first, claims none
};

}  // namespace engine::ui
