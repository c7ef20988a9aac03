// Lays out, draws and inspects contact-sheet pages.
#include "tools/contact-sheet/ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HeadlessRunner.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace contactsheet {

namespace fs = std::filesystem;
using engine::Color4B;

namespace {

constexpr int kHeader = 40;       // the title strip at the top of a page
constexpr int kLabelHeight = 46;  // name and size under each picture
constexpr int kPadding = 8;
constexpr Color4B kPageColor{24, 26, 31, 255};
// placePictures paints this under each picture, and isInk and compare measure against it, so the
// three must go on using the same colour.
constexpr Color4B kGroundColor{58, 62, 72, 255};
constexpr Color4B kOutlineColor{255, 196, 0, 255};
constexpr int kInkTolerance = 10;  // per channel: what the ground under a clear pixel may drift by

// One channel out of tolerance is enough: a red of 68 still passes for ground (58 + 10), 69 is
// ink. A picture painted in nearly the ground's own colour therefore shows no ink.
bool isInk(const Color4B& c) {
    return std::abs(c.r - kGroundColor.r) > kInkTolerance || std::abs(c.g - kGroundColor.g) > kInkTolerance ||
           std::abs(c.b - kGroundColor.b) > kInkTolerance;
}

// Gives for example "64 x 64, trimmed to 50 x 60, turned". The first size is that of the untrimmed
// picture; fractions are cut off.
std::string sizeText(const engine::SpriteFrame& frame) {
    const engine::Size& whole = frame.getOriginalSize();
    const engine::Rect& rect = frame.getRect();
    auto dimensions = [](const engine::Size& size) {
        return std::to_string(static_cast<int>(size.width)) + " x " + std::to_string(static_cast<int>(size.height));
    };
    std::string text = dimensions(whole);
    if (rect.size.width != whole.width || rect.size.height != whole.height) {
        text += ", trimmed to " + dimensions(rect.size);
    }
    if (frame.isRotated()) text += ", turned";
    return text;
}

// Whether the frame's own region of its texture has any pixel that is not fully clear.
bool regionHasInk(const engine::SpriteFrame& frame) {
    const engine::Texture2D* texture = frame.getTexture();
    // Without a texture there is nothing to read, and inspect will then call the picture clear.
    if (!texture || texture->isEmpty()) return false;
    const engine::Rect& r = frame.getRect();
    const int left = static_cast<int>(r.origin.x), top = static_cast<int>(r.origin.y);
    // The rect keeps the upright size even when the frame lies turned in its texture, so the sides
    // are swapped: a turned 30 x 50 frame covers 50 x 30 texture pixels.
    const int w = static_cast<int>(frame.isRotated() ? r.size.height : r.size.width);
    const int h = static_cast<int>(frame.isRotated() ? r.size.width : r.size.height);
    for (int y = top; y < top + h; ++y) {
        for (int x = left; x < left + w; ++x) {
            if (texture->getPixel(x, y).a > 0) return true;
        }
    }
    return false;
}

// Straight-alpha src over an opaque ground.
Color4B over(const Color4B& src, const Color4B& ground) {
    // Adding 127 before the division rounds to the nearest value. With s = 201, alpha 128 and g =
    // 58 the sum is 33094, or 129.8 after division, which becomes 130 instead of 129.
    auto mix = [&](uint8_t s, uint8_t g) { return static_cast<uint8_t>((s * src.a + g * (255 - src.a) + 127) / 255); };
    return {mix(src.r, ground.r), mix(src.g, ground.g), mix(src.b, ground.b), 255};
}

// The tolerance itself still counts as near, and alpha is not compared.
bool near(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// "item2.png" before "item10.png".
bool naturalLess(const std::string& a, const std::string& b) {
    // Each string has its own index, because runs of digits that match in value may differ in
    // length.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const unsigned long na = std::stoul(a.substr(i, ei - i)), nb = std::stoul(b.substr(j, ej - j));
            // Equal numbers decide nothing, even when written differently: "07" and "7" are both
            // stepped over and the comparison goes on behind them.
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One string has run out, so the one with less left comes first: "a" before "ab". When nothing
    // is left of either the answer is false, as std::sort needs for equal elements.
    return a.size() - i < b.size() - j;
}

bool isPictureFile(const fs::path& path) {
    // The comparison minds case, so a file ending in ".PNG" is passed over.
    const std::string ext = path.extension().string();
    return ext == ".png" || ext == ".jpg";
}

}  // namespace

// One entry as laid out on a page. placePictures fills it in; inspect, compare and
// addOutlinesAndNames read it. For an entry without a frame, box stays empty and scale stays 1, so
// frame has to be tested before either is used.
struct ContactSheet::Cell {
    std::string name;
    engine::RefPtr<engine::SpriteFrame> frame;
    engine::Rect area;  // the picture area, design points
    engine::Rect box;   // where the untrimmed picture should lie, design points
    float scale = 1.0f;
};

// 4 columns of 200 and 3 rows of 150 make a page of 800 x 490, title strip included. Both sizes
// are computed from options_, which must be declared before them in the class, since members are
// initialised in the order of declaration.
ContactSheet::ContactSheet(SheetOptions options)
    : options_(std::move(options)),
      width_(options_.columns * options_.cellWidth),
      height_(options_.rows * options_.cellHeight + kHeader) {
    backend_ = engine::Backend::create(engine::BackendKind::Headless);
    engine::BackendOptions surface;
    surface.frameSize = {static_cast<float>(width_), static_cast<float>(height_)};
    surface.vsync = false;
    if (!backend_ || !backend_->open(surface)) {
        engine::log("contact sheet: the headless surface of %d x %d could not be made", width_, height_);
        // An empty backend_ is the mark of failure: drawPages sees it and returns no pages.
        backend_.reset();
    }
}

ContactSheet::~ContactSheet() {
    engine::Director::getInstance().reset();  // the pages' scenes go before the renderer that drew them
    backend_.reset();
}

// The plist is read here for its names, because the shared cache may hold the frames of other
// atlases too. The names are then looked up in the cache, which must have loaded the plist first.
std::vector<std::string> ContactSheet::drawAtlas(const std::string& plist) {
    const engine::ValueMap atlas = engine::PropertyList::readDictFromFile(plist);
    auto frames = atlas.find("frames");
    if (frames == atlas.end() || frames->second.asValueMap().empty()) {
        problems_.push_back(plist + ": no frames");
        return {};
    }
    auto& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFile(plist);
    std::vector<std::string> names;
    for (const auto& [name, value] : frames->second.asValueMap()) names.push_back(name);
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        if (!frame) problems_.push_back(plist + ": " + name + " is not in the frame cache");
        // A frame that was not found still gets its entry, so the page shows a cell for it marked
        // as unreadable.
        entries.push_back({name, frame});
    }
    return drawPages(fs::path(plist).stem().string(), entries);
}

std::vector<std::string> ContactSheet::drawFolder(const std::string& folder) {
    const auto& files = engine::FileUtils::getInstance();
    fs::path dir = files.getResourceRoot();
    // Of the search paths only the first is looked into.
    if (!files.getSearchPaths().empty()) dir /= files.getSearchPaths().front();
    if (!folder.empty()) dir /= folder;
    std::error_code error;
    std::vector<std::string> names;
    // A folder that cannot be opened sets error and gives an empty loop, which ends in the "no
    // pictures" problem below. Folders within it are skipped, not searched.
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (!entry.is_regular_file() || !isPictureFile(entry.path())) continue;
        const std::string file = entry.path().filename().string();
        // The folder stays part of the name, since the name is what SpriteFrame::create is given
        // below to find the picture.
        names.push_back(folder.empty() ? file : folder + "/" + file);
    }
    if (error || names.empty()) {
        problems_.push_back((folder.empty() ? "the picture folder" : folder + "/") + std::string(": no pictures"));
        return {};
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        auto frame = engine::SpriteFrame::create(name);
        if (!frame) problems_.push_back(name + ": could not be read");
        entries.push_back({name, frame});
    }
    return drawPages(folder.empty() ? "pictures" : folder, entries);
}

// Cuts the entries into pages of columns x rows and draws each in turn. Both numbers must be above
// zero, because their product is a divisor here. A page that fails is left out of the result and
// the rest are still drawn.
std::vector<std::string> ContactSheet::drawPages(const std::string& title, const std::vector<Entry>& entries) {
    std::vector<std::string> pages;
    if (!backend_) return pages;
    std::error_code error;
    // The error is not looked at here; without the folder, saving the page fails and drawPage
    // reports that.
    fs::create_directories(options_.outDir, error);
    const size_t perPage = static_cast<size_t>(options_.columns) * static_cast<size_t>(options_.rows);
    // Rounds up: 25 entries at 12 to a page give (25 + 11) / 12 = 3 pages, and no entries give
    // none.
    const size_t count = (entries.size() + perPage - 1) / perPage;
    for (size_t page = 0; page < count; ++page) {
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(page * perPage);
        // Cuts the last page short: with 25 entries at 12 to a page, the third runs from 24 to 25
        // rather than to 36.
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), (page + 1) * perPage));
        const std::string number = std::to_string(page + 1);
        const std::string heading = title + "   page " + number + " of " + std::to_string(count) + "   (" +
                                    std::to_string(entries.size()) + (entries.size() == 1 ? " picture)" : " pictures)");
        const std::string file = (fs::path(options_.outDir) / (title + "-" + number + ".png")).string();
        const std::string written = drawPage(heading, file, std::vector<Entry>(first, last));
        if (!written.empty()) pages.push_back(written);
    }
    return pages;
}

// Draws the page twice, first bare for checking and then complete for saving. Returns the file's
// path, or an empty string when the page could not be captured or saved.
std::string ContactSheet::drawPage(const std::string& title, const std::string& file,
                                   const std::vector<Entry>& entries) {
    auto& director = engine::Director::getInstance();
    // Clears away the scene of the page before; the view's sizes are then set anew for this page.
    director.reset();
    const engine::Size size{static_cast<float>(width_), static_cast<float>(height_)};
    director.getOpenGLView()->setFrameSize(size);
    // Design size and frame size are equal, so one design point is one pixel. The pixel comparison
    // in compare depends on that.
    director.getOpenGLView()->setDesignResolutionSize(size.width, size.height, engine::ResolutionPolicy::ShowAll);
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kPageColor, size.width, size.height));
    const std::vector<Cell> cells = placePictures(scene.get(), entries);
    director.runWithScene(scene);
    engine::HeadlessRunner runner;
    // This has to come before the outlines and names are added, as their colours would be counted
    // as ink. If the capture fails, the page goes unchecked but is still drawn.
    if (auto bare = draw(runner)) inspect(*bare, cells);
    addOutlinesAndNames(scene.get(), cells, title);
    auto page = draw(runner);
    if (!page || !page->saveToFile(file)) {
        problems_.push_back(file + ": could not be written");
        return "";
    }
    return file;
}

// The order matters: the step brings the scene up to date, the backend draws it, and only then is
// there a new picture to capture. The result can be empty, which drawPage tests for.
engine::RefPtr<engine::Texture2D> ContactSheet::draw(engine::HeadlessRunner& runner) {
    runner.step(1);
    backend_->drawFrame();
    return backend_->captureFrame();
}

// A cell ground for each entry and its picture, scaled down to fit the cell (never up).
std::vector<ContactSheet::Cell> ContactSheet::placePictures(engine::Node* scene,
                                                            const std::vector<Entry>& entries) const {
    const float cw = static_cast<float>(options_.cellWidth);
    const float ch = static_cast<float>(options_.cellHeight);
    const size_t columns = static_cast<size_t>(options_.columns);
    std::vector<Cell> cells;
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t column = i % columns, row = i / columns;
        const float x0 = static_cast<float>(column) * cw;
        // Design y grows upwards, so rows are counted down from the title strip. On a page 490
        // high with cells of 150, row 0 starts at 450 - 150 = 300 and row 2 at 0.
        const float y0 = static_cast<float>(height_ - kHeader) - static_cast<float>(row + 1) * ch;
        // The ground is inset by 2 on each side, so neighbouring cells are 4 points apart and the
        // page colour shows between them.
        auto ground = engine::LayerColor::create(kGroundColor, cw - 4, ch - 4);
        ground->setPosition(x0 + 2, y0 + 2);
        scene->addChild(ground);
        // The picture area is what remains after the label strip below and the padding on the
        // other three sides: a cell of 200 x 150 leaves 184 x 96.
        Cell cell{entries[i].name,
                  entries[i].frame,
                  {x0 + kPadding, y0 + kLabelHeight, cw - 2 * kPadding, ch - kLabelHeight - kPadding},
                  {}};
        if (cell.frame) {
            const engine::Size whole = cell.frame->getOriginalSize();
            // The smallest of the three wins, so both sides fit and nothing is enlarged: 368 x 96
            // in an area of 184 x 96 gets 0.5. Taking at least 1 as the divisor keeps a frame of
            // size zero from dividing by zero.
            const float scale = std::min({1.0f, cell.area.size.width / std::max(whole.width, 1.0f),
                                          cell.area.size.height / std::max(whole.height, 1.0f)});
            // Whole pixels for a picture at its own size, so that it can be compared pixel for pixel.
            const float w = whole.width * scale, h = whole.height * scale;
            // The lower left corner is what gets rounded, and the centre follows from it. With the
            // area at 8, 184 wide, and a picture of 51, the corner goes from 74.5 to 74 and the
            // centre to 99.5, so the picture's columns fall on whole pixels.
            const float cx = std::floor(cell.area.origin.x + (cell.area.size.width - w) / 2) + w / 2;
            const float cy = std::floor(cell.area.origin.y + (cell.area.size.height - h) / 2) + h / 2;
            auto sprite = engine::Sprite::createWithSpriteFrame(cell.frame.get());
            sprite->setAnchorPoint({0.5f, 0.5f});
            sprite->setPosition(cx, cy);
            sprite->setScale(scale);
            scene->addChild(sprite);
            // The box comes from the untrimmed size, so for a trimmed frame it is larger than the
            // part that is drawn.
            cell.box = {cx - w / 2, cy - h / 2, w, h};
            cell.scale = scale;
        }
        cells.push_back(cell);
    }
    return cells;
}

// What each picture should fill, its name and size, and the page's title.
void ContactSheet::addOutlinesAndNames(engine::Node* scene, const std::vector<Cell>& cells,
                                       const std::string& title) const {
    // One node gathers the rectangles of the whole page and is added once, after the loop.
    auto outlines = engine::DrawNode::create(1.0f);
    for (const Cell& cell : cells) {
        const std::string text = cell.name + "\n" + (cell.frame ? sizeText(*cell.frame) : "cannot be read");
        auto label = engine::Label::createWithTTF(text, options_.font, 12, {cell.area.size.width + 6, 0},
                                                  engine::TextHAlignment::CENTER);
        // Anchored at its top centre, the label hangs down from just under the picture area into
        // the strip that kLabelHeight keeps free.
        label->setAnchorPoint({0.5f, 1.0f});
        label->setPosition(cell.area.origin.x + cell.area.size.width / 2, cell.area.origin.y - 2);
        scene->addChild(label);
        if (cell.frame) {
            const engine::Rect& b = cell.box;
            // Drawn one point outside the box, so the line frames the picture instead of running
            // through its edge pixels.
            outlines->drawRect({b.minX() - 1, b.minY() - 1}, {b.maxX() + 1, b.maxY() + 1},
                               engine::Color4F(kOutlineColor));
        }
    }
    scene->addChild(outlines);
    auto heading = engine::Label::createWithTTF(title, options_.font, 20);
    heading->setAnchorPoint({0.0f, 0.5f});
    heading->setPosition(12, static_cast<float>(height_) - kHeader / 2.0f);
    scene->addChild(heading);
}

// Counts the ink of each picture inside and outside the box it should fill.
void ContactSheet::inspect(const engine::Texture2D& frame, const std::vector<Cell>& cells) {
    const engine::GLView& view = *engine::Director::getInstance().getOpenGLView();
    for (const Cell& cell : cells) {
        if (!cell.frame) continue;
        const engine::Rect& a = cell.area;
        // Pixel rows run downwards while design y runs upwards, so the area's highest y gives the
        // first row to read.
        const engine::Vec2 topLeft = view.designToPixel({a.minX(), a.maxY()});
        const engine::Vec2 bottomRight = view.designToPixel({a.maxX(), a.minY()});
        int inside = 0, outside = 0;
        for (int py = static_cast<int>(topLeft.y); py < static_cast<int>(bottomRight.y); ++py) {
            for (int px = static_cast<int>(topLeft.x); px < static_cast<int>(bottomRight.x); ++px) {
                if (!isInk(frame.getPixel(px, py))) continue;
                // The centre of the pixel is taken, so that it falls clearly on one side of the
                // box's edge.
                const engine::Vec2 p = view.pixelToDesign({px + 0.5f, py + 0.5f});
                const engine::Rect& b = cell.box;
                // One point of slack lets a blended edge pixel still count as inside.
                const bool in =
                    p.x >= b.minX() - 1 && p.x <= b.maxX() + 1 && p.y >= b.minY() - 1 && p.y <= b.maxY() + 1;
                ++(in ? inside : outside);
            }
        }
        if (inside + outside == 0) {
            // Separates a picture that is clear in its texture from one that has pixels but left
            // no trace on the page. One coloured like the ground lands in the second group.
            const bool ink = regionHasInk(*cell.frame);
            problems_.push_back(cell.name + ": draws nothing" +
                                (ink ? " although its picture has ink" : " (its picture is clear)"));
        } else if (outside > 0) {
            // A test for exactly 1 works here, because std::min hands back the constant 1.0f
            // itself when no shrinking is needed. Shrunk pictures are not compared, as their
            // pixels no longer match the texture's one to one.
            problems_.push_back(cell.name + ": " + std::to_string(outside) + " pixels drawn outside its outline");
        } else if (cell.scale == 1.0f) {
            compare(frame, cell);
        }
    }
}

// A picture drawn at its own size must show its atlas region pixel for pixel (trim and turn included)
// over the ground.
void ContactSheet::compare(const engine::Texture2D& page, const Cell& cell) {
    const engine::SpriteFrame& frame = *cell.frame;
    const engine::Texture2D* texture = frame.getTexture();
    if (!texture || texture->isEmpty()) return;
    const engine::GLView& view = *engine::Director::getInstance().getOpenGLView();
    const engine::Size& whole = frame.getOriginalSize();
    const engine::Size& trimmed = frame.getRect().size;
    // The trimmed part lies centred in the untrimmed picture and is then moved by the offset: 60
    // of 100 wide with an offset of 5 starts 20 + 5 = 25 from the box's left.
    const float left = cell.box.origin.x + (whole.width - trimmed.width) / 2 + frame.getOffset().x;
    // Measured down from the box's upper edge, where a positive offset moves up: 80 of 100 high
    // with an offset of 3 starts 10 - 3 = 7 below it.
    const float top = cell.box.maxY() - (whole.height - trimmed.height) / 2 + frame.getOffset().y;
    int differing = 0, total = 0;
    for (int ty = 0; ty < static_cast<int>(trimmed.height); ++ty) {
        for (int tx = 0; tx < static_cast<int>(trimmed.width); ++tx) {
            // tx and ty count in the upright picture, from its upper left; texturePixelAt turns
            // them into a place in the texture, which takes care of turned frames.
            const engine::Vec2 source = frame.texturePixelAt(tx + 0.5f, ty + 0.5f);
            const Color4B want =
                over(texture->getPixel(static_cast<int>(std::floor(source.x)), static_cast<int>(std::floor(source.y))),
                     kGroundColor);
            // ty is subtracted because rows go down while design y goes up. The halves aim at
            // pixel centres, so the floor below picks the intended pixel.
            const engine::Vec2 at = view.designToPixel({left + tx + 0.5f, top - ty - 0.5f});
            const Color4B got = page.getPixel(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
            // The allowance of 24 per channel is wider than kInkTolerance, so small differences in
            // blending do not count.
            differing += near(got, want, 24) ? 0 : 1;
            ++total;
        }
    }
    // Reports once more than one pixel in fifty differs: of 4800 pixels, 96 are let pass and 97
    // are not. With no pixels at all, 0 > 0 is false and nothing is reported.
    if (differing * 50 > total) {
        problems_.push_back(cell.name + ": drawn unlike its picture (" + std::to_string(differing) + " of " +
                            std::to_string(total) + " pixels differ)");
    }
}

}  // namespace contactsheet
