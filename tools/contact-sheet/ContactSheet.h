// Contact sheets of the shipped pictures: every frame of an atlas, or every picture file of a resource
// folder, drawn by the engine's headless renderer in a grid with its name, saved as PNG pages.
//
// Each cell shows the picture scaled down to fit (never up) on a plain ground, inside a thin outline of
// its untrimmed size, with its name and size under it. Before the outlines and names go on, the sheet
// looks at what the renderer drew: a picture that leaves its cell empty, whose ink lies outside its
// outline, or (drawn at its own size) that differs from its atlas region pixel for pixel (a wrong offset,
// trim or turn) is listed in problems(). The resource root and search paths are the
// caller's (engine::FileUtils), as the game sets them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/HeadlessRunner.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace contactsheet {

struct SheetOptions {
    std::string outDir = "out/contact-sheet/";
    int columns = 8;
    int rows = 6;
    int cellWidth = 200;  // pixels (one per design point)
    int cellHeight = 190;
    std::string font = "fonts/arial.ttf";
};

class ContactSheet {
public:
    explicit ContactSheet(SheetOptions options = {});
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // Whether the headless surface could be made (nothing is drawn otherwise).
    bool isReady() const { return backend_ != nullptr; }

    // The frames of an atlas (added to the sprite-frame cache), sorted by name, in pages
    // "<atlas name>-<n>.png". Returns the pages written.
    std::vector<std::string> drawAtlas(const std::string& plist);
    // Every .png and .jpg directly in a folder of the first search path ("" for the folder itself,
    // "map"), in pages "<folder or 'pictures'>-<n>.png".
    std::vector<std::string> drawFolder(const std::string& folder);

    // One line per picture that drew nothing, strayed outside its outline or could not be read.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Entry {
        std::string name;
        engine::RefPtr<engine::SpriteFrame> frame;  // nullptr: the picture could not be read
    };
    struct Cell;

    std::vector<std::string> drawPages(const std::string& title, const std::vector<Entry>& entries);
    std::string drawPage(const std::string& title, const std::string& file, const std::vector<Entry>& entries);
    std::vector<Cell> placePictures(engine::Node* scene, const std::vector<Entry>& entries) const;
    void addOutlinesAndNames(engine::Node* scene, const std::vector<Cell>& cells, const std::string& title) const;
    engine::RefPtr<engine::Texture2D> draw(engine::HeadlessRunner& runner);
    void inspect(const engine::Texture2D& frame, const std::vector<Cell>& cells);
    void compare(const engine::Texture2D& page, const Cell& cell);

    SheetOptions options_;
    int width_;
    int height_;
    std::unique_ptr<engine::Backend> backend_;
    std::vector<std::string> problems_;
};

}  // namespace contactsheet
