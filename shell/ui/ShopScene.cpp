// Layout and buttons of the shop popup.
#include "shell/ui/ShopScene.h"

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Language.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "host/VideoAds.h"
#include "shell/ui/MenuItemSpriteScale.h"

namespace nubo {

// Builds the shop as a board with two buttons, one that plays a video and one that closes. The
// layout is made once at creation and not updated afterwards. Closing is announced through the
// notification centre, so whoever opened the shop learns of it without holding a callback.
engine::RefPtr<ShopScene> ShopScene::create(const engine::Color4B& colour) {
    engine::RefPtr<ShopScene> shop(new ShopScene());
    shop->initWithColor(colour);
    shop->initScene();
    return shop;
}

void ShopScene::initScene() {
    using namespace engine;
    visibleSize = Director::getInstance().getVisibleSize();
    languageCode = Language::getCurrentLanguageCode();

    auto board = Sprite::createWithSpriteFrameName("dailog shop.png");
    board->setName("panel");
    board->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(board);
    panel = board.get();
    const Size& size = board->getContentSize();

    auto title = Sprite::create("shop.png");
    title->setPosition(size.width / 2, size.height - 70);
    board->addChild(title);

    // The buttons belong to the shop's own tree, so their callbacks hold it weakly: a strong
    // reference would form a cycle, and a press after the shop is gone does nothing.
    WeakRef<ShopScene> self(this);
    auto close = MenuItemSpriteScale::create(
        "pop-pause-play.png", 1.0f,
        [self](Ref* sender) {
            if (ShopScene* s = self.get()) s->closeDialogBuySuccess(sender);
        },
        true);
    close->setName("close");
    close->setPosition(size.width - 55, size.height - 55);
    bool vietnamese = languageCode.find("vi") != std::string::npos;
    auto video = MenuItemSpriteScale::create(
        vietnamese ? "video_icon_vi.png" : "video_icon.png", 0.95f,
        [self](Ref* sender) {
            if (ShopScene* s = self.get()) s->showVideo(sender);
        },
        true);
    video->setName("video");
    video->setPosition(video->getContentSize().width, video->getContentSize().height);
    // Whether a video is ready is asked once: a video that becomes ready later is not offered here.
    bool ready = VideoAds::system()->isVideoAdsExist();
    // The button stays in the menu either way and is merely hidden when no video is ready.
    video->setVisible(ready);
    if (ready) {
        // One pulse takes 0.2 + 0.1 + 0.2 + 0.1 = 0.6 seconds and ends at scale 1, so the repeats
        // join without a jump.
        video->runAction(RepeatForever::create(Sequence::create(
            {ScaleTo::create(0.2f, 1.1f), DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(0.1f)})));
    }
    auto menu = Menu::create({close.get(), video.get()});
    menu->setPosition(0, 0);
    board->addChild(menu);

    board->setScale(0.0f);
    board->runAction(EaseElasticOut::create(ScaleTo::create(0.8f, 1.0f)));
}

void ShopScene::showVideo(engine::Ref* /*sender*/) {
    // Asked again at the press, because the video that was ready when the shop opened may no
    // longer be.
    if (VideoAds::system()->isVideoAdsExist()) VideoAds::system()->showVideoAds();
}

void ShopScene::closeDialogBuySuccess(engine::Ref* /*sender*/) {
    engine::RefPtr<ShopScene> keep(this);  // removal releases the last reference
    // Posted before the removal, while the shop is still in the tree.
    engine::NotificationCenter::getInstance().postNotification(kClosedNotification, engine::Value(true));
    removeFromParentAndCleanup(true);
}

}  // namespace nubo
