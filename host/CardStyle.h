// The look shared by the desktop host's cards: the dimmed screen behind them, the panel, text and
// buttons, all drawn from colour layers, shapes and the game's TrueType font (no picture files).
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MenuItemSprite.h"
#include "engine/Node.h"

namespace nubo {

class CardStyle {
public:
    static constexpr const char* FONT = "fonts/arial.ttf";

    static constexpr engine::Color4B DIM{0, 0, 0, 170};
    static constexpr engine::Color4B PANEL{38, 44, 64, 255};
    static constexpr engine::Color4B PANEL_EDGE{120, 170, 235, 255};
    static constexpr engine::Color4B TEXT{255, 255, 255, 255};
    static constexpr engine::Color4B SOFT_TEXT{190, 200, 220, 255};
    static constexpr engine::Color4B BUTTON{70, 110, 190, 255};
    static constexpr engine::Color4B BUTTON_PRESSED{110, 150, 230, 255};
    static constexpr engine::Color4B QUIET_BUTTON{80, 86, 104, 255};
    static constexpr engine::Color4B QUIET_BUTTON_PRESSED{120, 126, 146, 255};
    static constexpr engine::Color4B BAR_BACK{20, 24, 36, 255};
    static constexpr engine::Color4B BAR_FILL{250, 196, 60, 255};

    // A colour layer covering the visible area, behind a card.
    static engine::RefPtr<engine::LayerColor> dimmer();
    // A panel of `size` with a thin light edge; its origin is its bottom-left corner.
    static engine::RefPtr<engine::LayerColor> panel(const engine::Size& size);
    // A card's frame: the dimmer on `card`, then over it a panel of `size` centred on the card with
    // `title` near its top edge. Gives the panel, for the card's own parts.
    static engine::RefPtr<engine::LayerColor> addTitledPanel(engine::Node* card, const engine::Size& size,
                                                             const std::string& title, float titleSize);
    // Text in the card font, centred on its position.
    static engine::RefPtr<engine::Label> text(const std::string& utf8, float fontSize,
                                              const engine::Color4B& color = TEXT);
    // A button with a caption: `color` normally, `pressed` while held. Its origin is its bottom-left corner.
    static engine::RefPtr<engine::MenuItemSprite> button(const std::string& caption, const engine::Size& size,
                                                         const engine::Color4B& color, const engine::Color4B& pressed,
                                                         engine::MenuItem::Callback callback);
    // A square button with a cross.
    static engine::RefPtr<engine::MenuItemSprite> closeButton(float side, engine::MenuItem::Callback callback);

private:
    // Items are placed by their centre otherwise.
    static engine::RefPtr<engine::MenuItemSprite> anchoredAtCorner(engine::RefPtr<engine::MenuItemSprite> item);
    static engine::RefPtr<engine::LayerColor> buttonFace(const engine::Size& size, const engine::Color4B& color);
};

}  // namespace nubo
