/*
 * Holds one line of editable text as code points and shows it, its bullets or the placeholder
 * through a single label. Typed text, keys and touches arrive through three listeners; the first
 * two take effect only while attached_ is set, which a tap on the field does and a touch outside
 * it, Enter or leaving the stage undoes. Edits change letters_, then refresh the label, then fire
 * the event, so a callback already sees the new text. Setting the text from code fires no event.
 */
#include "engine/UITextField.h"

#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/UIImages.h"
#include "engine/Utf8.h"

namespace engine::ui {

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return RefPtr<TextField>(new TextField(placeholder, fontName, fontSize));
}

TextField::TextField(const std::string& placeholder, const std::string& fontName, float fontSize)
    : placeholder_(placeholder), fontName_(fontName), fontSize_(fontSize) {
    setTouchEnabled(true);
    renderer_ = makeText(fontName_, fontSize_);
    renderer_->setAnchorPoint({0, 0.5f});
    addProtectedChild(renderer_);
    refreshText();
}

// The outside listener has a fixed priority instead of being tied to this node, and its callback
// holds a bare this, so it must not outlive the field.
TextField::~TextField() { removeOutsideListener(); }

// --- text -----------------------------------------------------------------------------------------

std::u32string TextField::cleaned(const std::string& utf8) const {
    std::u32string out;
    for (char32_t cp : utf8::decode(utf8)) {
        if (cp < 0x20 || cp == 0x7F) continue;  // a pasted line break or tab has no place on one line
        out.push_back(cp);
    }
    return out;
}

void TextField::setString(const std::string& text) {
    letters_ = cleaned(text);
    // The limit counts code points, not bytes or visible letters, so a combining mark uses up a
    // place of its own.
    if (maxLengthEnabled_ && letters_.size() > maxLength_) letters_.resize(maxLength_);
    refreshText();
}

std::string TextField::getString() const { return utf8::encode(letters_); }

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshText();
}

std::string TextField::getDisplayedText() const {
    if (letters_.empty()) return placeholder_;
    if (!password_) return getString();
    std::string shown;
    for (char32_t cp : letters_) {
        // A mark gets no bullet, so an e followed by a combining accent shows as one.
        if (!utf8::isCombiningMark(cp)) shown += bullet_;
    }
    return shown;
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    // Passing the text through setString again cuts it to the limit at once if it is now too long.
    setString(getString());
}

void TextField::setMaxLength(size_t letters) {
    maxLength_ = letters;
    setString(getString());
}

void TextField::setPasswordEnabled(bool enabled) {
    password_ = enabled;
    refreshText();
}

void TextField::setPasswordStyleText(const std::string& bullet) {
    bullet_ = bullet;
    refreshText();
}

void TextField::refreshText() {
    setTextShown(renderer_, getDisplayedText(), letters_.empty(), textColor_);
    renderer_->setPosition(0, getContentSize().height / 2);
}

void TextField::setTextColor(const Color4B& color) {
    textColor_ = color;
    refreshText();
}

void TextField::insertText(const std::string& utf8) {
    std::u32string add = cleaned(utf8);
    if (maxLengthEnabled_) {
        // The comparison comes first because the sizes are unsigned and the difference would wrap
        // round. With a limit of 10 and 8 letters present, a paste of 5 is cut to 2.
        size_t room = letters_.size() < maxLength_ ? maxLength_ - letters_.size() : 0;
        if (add.size() > room) add.resize(room);
    }
    // A full field, or input made only of control characters, changes nothing and raises no event.
    if (add.empty()) return;
    letters_ += add;
    refreshText();
    fire(EventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (letters_.empty()) return;
    // Marks go with the letter they sit on.
    while (!letters_.empty() && utf8::isCombiningMark(letters_.back())) letters_.pop_back();
    // Checked again, because text made only of marks is already empty by now.
    if (!letters_.empty()) letters_.pop_back();
    refreshText();
    fire(EventType::DELETE_BACKWARD);
}

void TextField::fire(EventType type) {
    if (!callback_) return;
    // The callback may release the field or replace callback_; this reference and the copy below
    // keep both valid until it returns.
    RefPtr<TextField> keep(this);
    Callback callback = callback_;
    callback(this, type);
}

// --- focus ----------------------------------------------------------------------------------------

void TextField::attachWithIME() {
    if (attached_) return;
    // Set before the event, so a callback that attaches again returns at once instead of firing in
    // a loop.
    attached_ = true;
    fire(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    if (!attached_) return;
    attached_ = false;
    fire(EventType::DETACH_WITH_IME);
}

void TextField::onKey(KeyCode key) {
    if (!attached_) return;
    if (key == KeyCode::Backspace) deleteBackward();
    if (key == KeyCode::Enter) {
        // The field is still needed after the ENTER callback, which may have dropped the last
        // other reference. If that callback detached the field itself, the call below does
        // nothing.
        RefPtr<TextField> keep(this);
        fire(EventType::ENTER);
        detachWithIME();
    }
}

bool TextField::hitTest(const Vec2& worldPoint) const {
    Size area = getContentSize();
    // A field without a size is tapped by its shown text, which may be the placeholder.
    if (area.width <= 0 || area.height <= 0) area = renderer_->getContentSize();
    Vec2 p = convertToNodeSpace(worldPoint);
    // Without a set size the text sits on the left edge, centred on the origin's height.
    float bottom = getContentSize().height > 0 ? 0.0f : -area.height / 2;
    // For unsized text 20 points high the rectangle runs from -10 to 10, matching the label's
    // anchor at half its height.
    return Rect(0, bottom, area.width, area.height).containsPoint(p);
}

void TextField::onTouchEnded(Touch* touch) {
    // Read before the base handler runs, so it tells whether the finger was still on the field as
    // it lifted, whatever that handler changes.
    bool onIt = isHighlighted();
    RefPtr<TextField> keep(this);
    Widget::onTouchEnded(touch);
    // Tested after the base handler, so a field disabled during that call does not take the focus.
    if (onIt && isEnabled()) attachWithIME();
}

// --- listeners ------------------------------------------------------------------------------------

void TextField::onEnter() {
    Widget::onEnter();
    registerInputListeners();
}

void TextField::onExit() {
    // Leaving the stage gives up the focus first, so listeners still get their DETACH_WITH_IME.
    detachWithIME();
    removeOutsideListener();
    Widget::onExit();
}

void TextField::registerInputListeners() {
    auto& events = Director::getInstance().getEventDispatcher();
    // Listeners still registered are kept, so entering again does not deliver each text twice; one
    // that has been removed is replaced by a new one.
    if (!textListener_ || !textListener_->isRegistered()) {
        textListener_ = EventListenerTextInput::create();
        textListener_->onText = [this](const std::string& text) {
            // Several fields may be listening at once, and only the attached one takes the text.
            if (attached_) insertText(text);
        };
        events.addEventListenerWithSceneGraphPriority(textListener_, this);
    }
    if (!keyListener_ || !keyListener_->isRegistered()) {
        keyListener_ = EventListenerKeyboard::create();
        keyListener_->onKeyPressed = [this](KeyCode key) { onKey(key); };
        events.addEventListenerWithSceneGraphPriority(keyListener_, this);
    }
    if (!outsideListener_ || !outsideListener_->isRegistered()) {
        outsideListener_ = EventListenerTouchOneByOne::create();
        outsideListener_->onTouchBegan = [this](Touch* t) {
            if (attached_ && !hitTest(t->getLocation())) detachWithIME();
            // The touch is only observed here, not claimed, whether or not it took the focus away.
            return false;
        };
        events.addEventListenerWithFixedPriority(outsideListener_, -1);
    }
}

void TextField::removeOutsideListener() {
    if (!outsideListener_) return;
    Director::getInstance().getEventDispatcher().removeEventListener(outsideListener_);
    // Forgetting the listener makes a second call harmless, as when the destructor follows onExit,
    // and lets the next onEnter create a new one.
    outsideListener_ = nullptr;
}

}  // namespace engine::ui
