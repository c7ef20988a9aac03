// How widgets make and size their pictures: plain sprites and nine-slice sprites from a file or a
// sprite frame. A picture that cannot be had is a log line and an empty node.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/UIWidget.h"

namespace engine::ui {

// A picture at its natural size.
RefPtr<Node> makeImage(const std::string& name, TextureResType type);
// A nine-slice picture stretched to size (centre insets of a third of the picture each way when
// capInsets is empty).
RefPtr<Node> makeNineSliceImage(const std::string& name, TextureResType type, const Rect& capInsets);
// Stretches a picture made by makeNineSliceImage.
void setNineSliceSize(Node* image, const Size& size);

}  // namespace engine::ui

namespace engine::ui {

// A one-line text in the font (a TrueType file; empty: the default font) at size points.
RefPtr<Node> makeText(const std::string& fontName, float fontSize);
// The colour makeText's texts are drawn in (white).
Color4B defaultTextColor();
// Changes a text made by makeText; placeholder text is drawn dimmed, typed text in `color`.
void setTextShown(Node* text, const std::string& utf8, bool placeholder, const Color4B& color = defaultTextColor());

}  // namespace engine::ui
