// The look shared by the desktop host's cards (the rewarded video, the login form, the message box): the
// game's own popup panel, its ribbon titles, candy buttons and corner close button from the game's atlas
// "nubo_connect.plist", and its bold font, so a card reads as one more of the game's popups.
//
// The atlas is added to the sprite-frame cache when a card needs it and the loading scene has not added
// it yet (a message at start-up comes before the loading scene); a missing frame is logged by the
// engine and draws nothing.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MenuItemSprite.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace nubo {

class CardStyle {
public:
    static constexpr const char* ATLAS = "nubo_connect.plist";
    static constexpr const char* FONT = "SKRANJI-BOLD.TTF";  // the bold face the game's pictures are lettered in
    static constexpr const char* COUNT_FONT = "fonts/text-font.fnt";  // the "READY!" / "Go" font

    static constexpr const char* PANEL_FRAME = "pop-pause-bg.png";
    static constexpr const char* RIBBON_FRAME = "card-ribbon.png";
    static constexpr const char* BUTTON_FRAME = "card-button.png";
    static constexpr const char* QUIET_BUTTON_FRAME = "card-button-quiet.png";
    static constexpr const char* CLOSE_FRAME = "pop-pause-play.png";
    static constexpr const char* FIELD_FRAME = "card-field.png";
    static constexpr const char* FOCUSED_FIELD_FRAME = "card-field-focused.png";
    static constexpr const char* TROUGH_FRAME = "card-trough.png";
    static constexpr const char* BAR_FRAME = "play-timer-time.png";  // the level's time bar

    static constexpr engine::Color4B DIM{0, 0, 0, 200};  // as behind the game's popups
    static constexpr engine::Color4B TEXT{255, 255, 255, 255};
    static constexpr engine::Color4B TEXT_RIM{20, 40, 100, 255};  // the navy rim of white text on blue
    static constexpr engine::Color4B FIELD_TEXT{30, 52, 110, 255};
    static constexpr engine::Color4B WARNING{255, 226, 90, 255};
    static constexpr engine::Color4B BUTTON_RIM{30, 110, 44, 255};  // the green button's border
    static constexpr engine::Color4B QUIET_BUTTON_RIM{150, 34, 62, 255};
    static constexpr engine::Color4B RIBBON_RIM{168, 80, 14, 255};

    // Adds the atlas to the sprite-frame cache unless its frames are there already.
    static void ensureAtlas();

    // A colour layer covering the visible area, behind a card.
    static engine::RefPtr<engine::LayerColor> dimmer();
    // The card's frame: the dimmer on `card`, then over it the game's popup panel centred on the card,
    // with `title` on a ribbon near its top edge where the pause popup has its own. Gives the panel,
    // for the card's own parts (placed in the panel's points, origin bottom left).
    static engine::Sprite* addTitledPanel(engine::Node* card, const std::string& title);
    // Text in the card font, white with a navy rim unless told otherwise, centred on its position.
    static engine::RefPtr<engine::Label> text(const std::string& utf8, float fontSize,
                                              const engine::Color4B& color = TEXT);
    // A candy button with a caption (green, or pink when `quiet`), slightly darker while held. Its
    // origin is its bottom-left corner.
    static engine::RefPtr<engine::MenuItemSprite> button(const std::string& caption, bool quiet,
                                                         engine::MenuItem::Callback callback);
    // The popups' round close button with a cross, placed by its centre.
    static engine::RefPtr<engine::MenuItemSprite> closeButton(engine::MenuItem::Callback callback);
    // Where the close button goes on a panel: the pause popup's corner.
    static engine::Vec2 closeButtonPlace(const engine::Size& panel);

private:
    static engine::RefPtr<engine::Sprite> frame(const char* name);
};

}  // namespace nubo
