// The engine's sample scene: one of every drawing node (sprites from a file and from an atlas frame,
// nine-slice, colour layers, TrueType and bitmap labels, a draw node, radial and bar progress nodes, a
// particle system, a frame animation, a clipped box) and the widgets (a sprite menu item, a button, a
// clipping layout, a scroll view, a page view), built from small assets it writes itself, with
// the pixel probes that say it drew right. Both the headless test and the window test draw it.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace testsupport {

struct SampleProbe {
    std::string what;
    engine::Vec2 at;  // design points
    engine::Color4B want;
    int tolerance;
};

class EngineSample {
public:
    // Writes the assets into folder (which becomes the resource root) and sets a 1136 x 640 design.
    explicit EngineSample(const std::string& folder);

    // The scene, ready to run.
    engine::RefPtr<engine::Scene> buildScene();
    const std::vector<SampleProbe>& probes() const { return probes_; }
    // The TrueType label's box and its text colour: some of its pixels must be that colour.
    const engine::Rect& labelBox() const { return labelBox_; }
    const engine::Color4B& labelInk() const { return labelInk_; }

    // Checks every probe and the label's ink on a captured frame; the failures, one line each.
    std::vector<std::string> check(const engine::Texture2D& frame) const;

private:
    void writeAssets();
    std::string folder_;
    std::vector<SampleProbe> probes_;
    engine::Rect labelBox_;
    engine::Color4B labelInk_;
};

}  // namespace testsupport
