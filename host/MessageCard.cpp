// The message card's layout and its one way out.
#include "host/MessageCard.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "host/CardStyle.h"
#include "host/HostOverlay.h"

namespace nubo {

namespace {
// In the points of the game's popup panel (520 x 400).
constexpr float kTextSize = 24;
constexpr float kTextWidth = 420;
constexpr float kTextY = 210;
constexpr float kButtonBottom = 46;
}  // namespace

engine::RefPtr<MessageCard> MessageCard::create(const std::string& title, const std::string& text,
                                                CloseHandler onClose) {
    engine::RefPtr<MessageCard> card(new MessageCard(std::move(onClose)));
    card->build(title, text);
    return card;
}

// No close handler is given. The temporary reference from create() lasts until show() returns, by
// which time the overlay node has the card as its child.
void MessageCard::present(const std::string& title, const std::string& text) {
    HostOverlay::show(create(title, text).get());
}

void MessageCard::build(const std::string& title, const std::string& text) {
    engine::Sprite* panel = CardStyle::addTitledPanel(this, title);
    const engine::Size p = panel->getContentSize();

    // Messages come with stray spaces at their ends ("Reward 1 gems for watch video ads ").
    const size_t first = text.find_first_not_of(' ');
    // For " Hi " first is 1 and the last letter is at 2, so 2 - 1 + 1 = 2 characters are kept.
    // Text of spaces alone, or none, must take the empty branch: substr from npos would throw.
    const std::string shown =
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
    text_ = CardStyle::text(shown, kTextSize);
    text_->setMaxLineWidth(kTextWidth);
    text_->setAlignment(engine::TextHAlignment::CENTER);
    text_->setPosition(p.width / 2, kTextY);
    panel->addChild(text_);

    // Weak, because the card holds the button that holds this callback.
    engine::WeakRef<MessageCard> self(this);
    ok_ = CardStyle::button("OK", false, [self](engine::Ref*) {
        if (MessageCard* card = self.get()) card->close();
    });
    ok_->setPosition((p.width - ok_->getContentSize().width) / 2, kButtonBottom);
    panel->addChild(engine::Menu::create({ok_.get()}), 2);
}

void MessageCard::onEnter() {
    engine::Layer::onEnter();
    registerListeners();
    engine::Director::getInstance().getEventDispatcher().grabKeyboard(this);
}

// Releases the keyboard however the card leaves the screen, not only through close().
void MessageCard::onExit() {
    engine::Director::getInstance().getEventDispatcher().releaseKeyboard(this);
    engine::Layer::onExit();
}

// Called at each entry; a listener that is still registered is kept, so one key press is not
// handled twice.
void MessageCard::registerListeners() {
    auto& events = engine::Director::getInstance().getEventDispatcher();
    if (!swallow_ || !swallow_->isRegistered()) {
        swallow_ = engine::EventListenerTouchOneByOne::create();
        swallow_->setSwallowTouches(true);
        swallow_->onTouchBegan = [](engine::Touch*) { return true; };
        events.addEventListenerWithSceneGraphPriority(swallow_, this);
    }
    if (!keys_ || !keys_->isRegistered()) {
        keys_ = engine::EventListenerKeyboard::create();
        engine::WeakRef<MessageCard> self(this);
        keys_->onKeyPressed = [self](engine::KeyCode key) {
            MessageCard* card = self.get();
            if (card &&
                (key == engine::KeyCode::Enter || key == engine::KeyCode::Space || key == engine::KeyCode::Back))
                card->close();
        };
        events.addEventListenerWithSceneGraphPriority(keys_, this);
    }
}

// Only the first call has an effect, so the handler runs at most once even if a key and the button
// both ask.
void MessageCard::close() {
    if (closed_) return;
    closed_ = true;
    // Keeps the card alive past removeFromParent(), which may drop the last other reference.
    engine::RefPtr<MessageCard> keep(this);
    CloseHandler handler = std::move(onClose_);
    onClose_ = nullptr;
    // Read before the removal, which cuts the link to the parent.
    engine::Node* overlay = getParent();
    removeFromParent();
    // A message beneath this one takes the keyboard back.
    if (overlay) {
        const auto& cards = overlay->getChildren();
        // Searched from the last child back, so the nearest open card gets the keyboard. This has
        // to follow the removal, where onExit() releases this card's own hold.
        for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
            auto* below = dynamic_cast<MessageCard*>(it->get());
            if (below && !below->closed_) {
                engine::Director::getInstance().getEventDispatcher().grabKeyboard(below);
                break;
            }
        }
    }
    // Comes last, so that a new card shown by the handler takes the keyboard after the card
    // beneath has, and keeps it.
    if (handler) handler();
}

}  // namespace nubo
