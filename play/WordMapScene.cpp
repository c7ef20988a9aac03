// The world map's pages, map buttons and side panels, and what a tap on a map does.
#include "play/WordMapScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/FileUtils.h"
#include "engine/UIButton.h"
#include "host/AdmobSystem.h"
#include "play/PlayNormal.h"
#include "play/ReplayStore.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/RateSystem.h"
#include "shell/ui/ToastSystem.h"
#include "store/DataManager.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// The page size is also built into loadMap(), whose 0.125 is one eighth, and into the grid of
// fillPage(), which has nine places. Change them together.
constexpr int kMapsPerPage = 8;
constexpr float kPressedScale = 0.95f;

// The position is a fraction of the parent's size, so 0.5, 0.5 is its middle. The parent holds the
// sprite as a child; the returned reference lets the caller hang more on it.
engine::RefPtr<engine::Sprite> pictureAt(engine::Node* parent, const char* file, float x, float y) {
    auto sprite = engine::Sprite::create(file);
    parent->addChild(sprite);
    sprite->setNormalizedPosition({x, y});
    return sprite;
}

engine::RefPtr<engine::Label> numberAt(engine::Node* parent, const char* font, int n, float x, float y) {
    auto label = engine::Label::createWithBMFont(font, GlobalManager::getIntToStr(n));
    parent->addChild(label);
    label->setNormalizedPosition({x, y});
    return label;
}

}  // namespace

// The constructor only reads the window size. The content is built here, once a reference holds
// the scene.
engine::RefPtr<WordMapScene> WordMapScene::create() {
    engine::RefPtr<WordMapScene> scene(new WordMapScene());
    scene->initInventory([] {});
    return scene;
}

WordMapScene::WordMapScene() : winSize(engine::Director::getInstance().getWinSize()) {}

void WordMapScene::initInventory(const std::function<void()>&) {
    AdmobSystem::system()->hideAdmob();
    auto bg = engine::Sprite::create("background1.png");
    bg->setAnchorPoint({0.5f, 0.0f});
    bg->setPosition(winSize.width / 2, 0);
    const engine::Size bgSize = bg->getContentSize();
    // Each axis is scaled by itself, so the picture fills the window without keeping its
    // proportions. The test avoids dividing by zero when the picture has no size.
    if (bgSize.width > 0 && bgSize.height > 0)
        bg->setScale(winSize.width / bgSize.width, winSize.height / bgSize.height);
    addChild(bg);

    auto layout = engine::ui::Layout::create();
    layout->setLayoutType(engine::ui::Layout::Type::ABSOLUTE);
    layout->setContentSize(winSize);
    layout->setAnchorPoint({0.5f, 0.0f});
    layout->setPosition(winSize.width / 2, 0);
    layout->ignoreAnchorPointForPosition(false);
    addChild(layout);
    mapLayout = layout.get();

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // Above the map pages, which lie in the layout at the default order.
    addChild(menu, 2);
    // For the two page buttons the tag is the step that changePage() adds to the current page: -1
    // back, 1 forward.
    auto button = [&](const char* file, float x, int tag, engine::MenuItem::Callback callback) {
        auto item = MenuItemSpriteScale::create(file, kPressedScale, std::move(callback), false);
        item->setPosition(x, 50);
        item->setTag(tag);
        menu->addChild(item);
        return item.get();
    };
    // Kept apart from the previous-page button, which has the corner, so that both can be pressed.
    // Its own picture: it leads on to the mode select, so a back arrow would tell the player the wrong way.
    backButton_ = button("map/map_mode.png", kBackButtonX, -1,
                         [](engine::Ref*) { GlobalManager::getInstance()->enterGameModeScene(); });
    previousButton_ = button("map/map_previous.png", 50, -1, [this](engine::Ref* s) { changePage(s); });
    nextButton_ = button("map/map_next.png", winSize.width - 50, 1, [this](engine::Ref* s) { changePage(s); });
    // Needs mapLayout, whose size the page view takes and which becomes its parent.
    loadMap();
}

void WordMapScene::loadMap() {
    auto view = engine::ui::PageView::create();
    view->setAnchorPoint({0.5f, 0.0f});
    view->ignoreAnchorPointForPosition(false);
    view->setContentSize(mapLayout->getContentSize());
    view->setPosition(winSize.width / 2, 0);
    view->removeAllPages();
    mapCount = static_cast<int>(DataManager::getInstance().mapInfoList().size());
    // Rounded up, so a partly filled last page counts: 17 maps give (17 + 7) / 8 = 3 pages, and no
    // maps give none.
    const int pages = (mapCount + kMapsPerPage - 1) / kMapsPerPage;
    for (int i = 0; i < pages; ++i) {
        auto page = engine::ui::Layout::create();
        page->setContentSize(view->getContentSize());
        // The pages go in empty. fillPage() gives each its content only when it or a neighbour is
        // turned to, so a long map list does not have to be built at once.
        view->insertPage(page, i);
    }
    // Opens at the page of the player's level: level 8 gives 7 * 0.125 = 0.875, so page 0, and
    // level 9 gives page 1. The upper bound holds a level beyond the last map on the last page.
    const int start = std::min(static_cast<int>((UserData::getLevel(0) - 1) * 0.125), pages - 1);
    if (pages > 0) view->setCurrentPageIndex(std::max(start, 0));
    view->addEventListener([this](engine::Ref* s, engine::ui::PageView::EventType t) { pageViewEvent(s, t); });
    mapLayout->addChild(view);
    // Until this is set, pageViewEvent() and fillPage() return without doing anything.
    pageView = view.get();
}

void WordMapScene::pageViewEvent(engine::Ref*, engine::ui::PageView::EventType type) {
    if (type != engine::ui::PageView::EventType::TURNING || !pageView) return;
    const int i = pageView->getCurrentPageIndex();
    if (i < 0) return;
    // The neighbours are filled as well, so that a swipe in either direction brings in a finished
    // page.
    fillPage(i);
    if (i > 0) fillPage(i - 1);
    if (i < pageView->getPageCount() - 1) fillPage(i + 1);
}

void WordMapScene::changePage(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || !pageView || pageView->getPageCount() == 0) return;
    // The button may still be at its pressed size when the callback runs.
    node->setScale(1.0f);
    // At either end the target stays on the page shown: page 0 with tag -1 gives -1, which becomes
    // 0.
    const int target = std::clamp(pageView->getCurrentPageIndex() + node->getTag(), 0, pageView->getPageCount() - 1);
    pageView->scrollToPage(target);
}

void WordMapScene::fillPage(int index) {
    engine::ui::Layout* page = pageView ? pageView->getPage(index) : nullptr;
    // A page with children has been filled before. This makes repeated calls harmless, and
    // pageViewEvent() makes many; without it the buttons would pile up.
    if (!page || page->getChildrenCount() > 0) return;
    char background[24];
    // Ten backgrounds in turn: pages 0 to 9 take 1.jpg to 10.jpg, and page 10 starts again with
    // 1.jpg.
    std::snprintf(background, sizeof background, "map/%d.jpg", index % 10 + 1);
    page->setBackGroundImage(background);
    page->setBackGroundImageScale9Enabled(true);
    page->setClippingEnabled(true);
    page->setClippingType(engine::ui::Layout::ClippingType::STENCIL);

    // The grid takes the left 60% of the width, and the side panel stands to the right. Columns
    // are 170 apart, so three span 340, and d is the margin on either side. At a width of 1280:
    // (768 - 340) / 2 = 214, and c0 is 321.
    const int d = static_cast<int>((pageView->getContentSize().width * 0.6f - 340) / 2);
    const int c0 = d + d / 2;
    int k = kMapsPerPage * index;
    int placed = 0;
    // From the top row (y 530) to the bottom one (y 190), three places each; the ninth stays
    // empty.
    for (int r = 2; r >= 0; --r) {
        for (int x = c0; x <= c0 + 340; x += 170) {
            if (placed >= kMapsPerPage) break;
            // The last page may have fewer maps than places: with 17 maps page 2 starts at record
            // 16 and gets one button.
            if (k >= mapCount) continue;
            ++placed;
            // Only the bottom row starts at c0; the upper two lie d / 2 further left. In the
            // example above their columns are 214, 384 and 554, the bottom row's 321 and 491.
            const float px = r == 0 ? static_cast<float>(x) : static_cast<float>(x - d / 2);
            addMapButton(page, k, placed, px, static_cast<float>(r * 170 + 190));
            ++k;
        }
    }
    addSidePanel(page, index);
}

void WordMapScene::addMapButton(engine::ui::Layout* page, int record, int number, float x, float y) {
    const engine::ValueMap& info = DataManager::getInstance().mapInfoList().at(static_cast<size_t>(record)).asValueMap();
    auto find = [&](const char* key) {
        auto it = info.find(key);
        // A missing key reads as 0: no stars, or a map id that clickItemContainerInInventory()
        // ignores.
        return it == info.end() ? 0 : it->second.asInt();
    };
    const int mapId = find("MapId");
    auto button = engine::ui::Button::create("map/map_item.png", "map/map_item.png");
    const engine::Size size = button->getContentSize();
    if (UserData::getLevel(0) < mapId) {
        pictureAt(button, "map/lock.png", 0.5f, 0.5f);
    } else {
        // The label shows the place on the page, 1 to 8, not the map id: the third button of every
        // page reads 3.
        auto label = engine::Label::createWithBMFont("fonts/f1-export.fnt", GlobalManager::getIntToStr(number));
        label->setPosition(size.width / 2, size.height / 2 + 10);
        button->addChild(label);
    }
    // The tag is the index into the map list. A tap turns it into a map id through mapIdOf(), and
    // getMapButton() searches by it.
    button->setTag(record);
    button->setName(GlobalManager::getIntToStr(number));
    button->setTouchEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { clickItemContainerInInventory(s, t); });
    button->setPosition(x, y);
    // Stars are 1 to 3; a larger count (never written) shows three.
    const int stars = std::min(find("Star"), 3);
    if (stars >= 1) {
        char file[24];
        std::snprintf(file, sizeof file, "map/star%d.png", stars);
        auto star = engine::Sprite::create(file);
        star->setAnchorPoint({0.5f, 1.0f});
        star->setPosition(size.width / 2, size.height - 10);
        button->addChild(star);
    }
    page->addChild(button);
    // Only on unlocked maps, and after the bubble has been added to the page.
    if (UserData::getLevel(0) >= mapId) addWatchButton(page, mapId, {x, y}, size);
}

void WordMapScene::addWatchButton(engine::ui::Layout* page, int mapId, const engine::Vec2& bubble, const engine::Size& size) {
    // Only the file's presence is tested here. Whether it can be played shows when it is tapped,
    // and watchBestRun() answers a failure with a message.
    if (!engine::FileUtils::getInstance().isFileExist(ReplayStore::inWritablePath().bestPath(kNormalMode, mapId))) return;
    // Added after the bubble, so drawn above it and asked first for a touch on the corner.
    auto watch = engine::ui::Button::create("watch-run.png", "watch-run.png");
    watch->setScale(0.4f);
    watch->setName("watch");
    watch->setTag(-mapId);  // bubbles are tagged with their record (0 and up): never one of theirs
    watch->setPosition({bubble.x + size.width * 0.36f, bubble.y - size.height * 0.3f});
    watch->setTouchEnabled(true);
    watch->addTouchEventListener([this, mapId](engine::Ref*, engine::ui::Widget::TouchEventType t) {
        if (t == engine::ui::Widget::TouchEventType::ENDED) watchBestRun(mapId);
    });
    page->addChild(watch);
}

void WordMapScene::watchBestRun(int mapId) {
    // A null scene means that there is no run to show, so the map stays and the player is told.
    if (auto scene = PlayNormal::bestRunScene(kNormalMode, mapId)) {
        engine::Director::getInstance().replaceScene(scene);
    } else {
        ToastSystem::system()->showText(GlobalManager::kNoRunKept);
    }
}

// Each page has a panel of its own, of which only the stage number differs. Star total and score
// are read when the page is filled and do not change on it afterwards.
void WordMapScene::addSidePanel(engine::ui::Layout* page, int index) {
    auto panel = pictureAt(page, "map/dialog.png", 0.8f, 0.57f);
    pictureAt(panel, "map/stage.png", 0.4f, 0.85f);
    numberAt(panel, "fonts/font stage-export.fnt", index + 1, 0.8f, 0.92f);
    auto starBox = pictureAt(panel, "map/star max.png", 0.5f, 0.6f);
    auto total = numberAt(starBox, "fonts/font star-export.fnt", DataManager::getInstance().getToltalStar(), 0.5f, 0.7f);
    total->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    auto scoreBox = pictureAt(panel, "map/khung stage.png", 0.5f, 0.3f);
    pictureAt(scoreBox, "map/score.png", 0.2f, 0.5f);
    auto score = numberAt(scoreBox, "fonts/font score-export.fnt", UserData::getScore(0), 0.65f, 1.0f);
    score->setAnchorPoint({0.5f, 0.5f});
    score->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // The menu is a child of the panel, so the two buttons are placed by the panel's width and not
    // the window's.
    panel->addChild(menu, 2);
    const float pw = panel->getContentSize().width;
    auto home = MenuItemSpriteScale::create("map/menu.png", kPressedScale,
                                            [](engine::Ref*) { GlobalManager::getInstance()->enterHomeScene(); }, false);
    home->setPosition(pw * 0.25f, 70);
    auto share = MenuItemSpriteScale::create("map/f.png", kPressedScale,
                                             [](engine::Ref*) { GlobalManager::getInstance()->shareFb(); }, false);
    share->setPosition(pw * 0.75f, 70);
    menu->addChild(home);
    menu->addChild(share);
}

// Gives 0 both for an index outside the list and for a record without an id; the caller takes only
// ids above 0.
int WordMapScene::mapIdOf(int record) const {
    const auto& list = DataManager::getInstance().mapInfoList();
    if (record < 0 || static_cast<size_t>(record) >= list.size()) return 0;
    const engine::ValueMap& info = list[static_cast<size_t>(record)].asValueMap();
    auto it = info.find("MapId");
    return it == info.end() ? 0 : it->second.asInt();
}

void WordMapScene::clickItemContainerInInventory(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    using Type = engine::ui::Widget::TouchEventType;
    if (type == Type::BEGAN) button->setScale(0.95f);
    // CANCELED as well, or a touch that turns into a swipe of the page would leave the button
    // small.
    if (type == Type::ENDED || type == Type::CANCELED) button->setScale(1.0f);
    if (type != Type::ENDED) return;

    const int mapId = mapIdOf(button->getTag());
    if (mapId <= 0) return;
    // Locked bubbles take touches too, so the lock is tested again here and the player gets an
    // answer.
    if (UserData::getLevel(0) < mapId) {
        engine::logDebug("not unlock");
        ToastSystem::system()->showText("Map not unlock");
        return;
    }
    RateSystem* rate = RateSystem::system();
    // Asked before the count goes up, so this tap does not affect its own answer.
    const bool ask = rate->isSuggestDue();
    rate->increaseCount();
    if (ask) {
        // The map opens from the popup's callback, hence the return below. The callback holds the
        // id by value and needs neither the button nor its page.
        auto popup = rate->showSuggestRate("", [mapId](engine::Ref*) { GlobalManager::getInstance()->enterGameScene(mapId); });
        addChild(popup, 10);
        return;
    }
    GlobalManager::getInstance()->startGameScene(mapId);
}

engine::ui::Widget* WordMapScene::getMapButton(int recordIndex) const {
    if (!pageView) return nullptr;
    // Record 19 lies on page 19 / 8 = 2. A page not filled yet has no buttons, so the search ends
    // with nullptr.
    engine::ui::Layout* page = pageView->getPage(recordIndex / kMapsPerPage);
    if (!page) return nullptr;
    for (const auto& child : page->getChildren()) {
        auto* w = dynamic_cast<engine::ui::Widget*>(child.get());
        // The side panel is a sprite and fails the cast; the watch buttons fail on their negative
        // tags.
        if (w && w->getTag() == recordIndex) return w;
    }
    return nullptr;
}

engine::Node* WordMapScene::keyboardMainButton() {
    // Levels count from 1 and records from 0, hence the - 1 below. The inner max keeps the upper
    // bound from falling under the lower one when there are no maps, which std::clamp does not
    // allow.
    const int current = std::clamp(UserData::getLevel(0), 1, std::max(mapCount, 1));
    return getMapButton(current - 1);
}

void WordMapScene::onEnter() {
    BaseHomeScene::onEnter();
    listenForBackKey();
}

void WordMapScene::onExit() { BaseHomeScene::onExit(); }

// If no home scene can be created, the map stays on screen.
void WordMapScene::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    // At once, without the menus' fade.
    if (auto home = GlobalManager::getInstance()->createScene(GlobalManager::SceneKind::Home, 0))
        engine::Director::getInstance().replaceScene(home);
}

}  // namespace nubo
