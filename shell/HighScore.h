// The online high score board: the gateway's top list of one play mode at a time, with normal, endless
// and daily tabs (the daily one: today's daily challenge list), the player's own best score of the shown
// list (on the daily tab: today's counted attempt), a close button, and a login button while the player
// has not logged in.
//
// It opens on the tab of the mode played last. It listens to the score and account services only while
// it is on the stage, so a reply that arrives after it closed reaches nobody; a reply for the tab not
// shown is ignored. Without an answer from the gateway it says "No connection" and offers a retry; a
// confirmed login pushes both best scores under the new name and reads the lists again.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "online/AccountListener.h"
#include "online/HighScoreListener.h"
#include "online/HighScoreSystem.h"
#include "store/PlayMode.h"

namespace nubo {

class HighScore : public engine::Layer, public HighScoreListener, public AccountListener {
public:
    static constexpr float kRowHeight = 25;
    static constexpr float kListHeight = 125;
    static constexpr size_t kShownNameBytes = 20;
    static constexpr const char* kFont = "UVNBanhMi.TTF";
    static constexpr int kDailyTab = HighScoreSystem::kDailyList;  // currentMode of the daily tab

    static engine::RefPtr<HighScore> create();
    ~HighScore() override;

    // Builds the layout; closeCallback runs when the close button is pressed.
    void initHighScore(engine::MenuItem::Callback closeCallback);

    static constexpr const char* kNoConnection = "No connection";

    // Pushes both best scores, listens and asks for the list of the tab shown.
    void onEnter() override;
    void onExit() override;

    void typeNormalClicked(engine::Ref* sender);
    void typeEndlessClicked(engine::Ref* sender);
    void typeDailyClicked(engine::Ref* sender);
    void loginButtonClicked(engine::Ref* sender);
    // Asks again for everything the board shows (and the account, when it has none yet).
    void retryButtonClicked(engine::Ref* sender);

    void onReceiveData(int status, int mode, ScoreData** rows, int count) override;
    void onLoginMessage(int code, const char* username, const char* password) override;

    // The first maxBytes bytes of a name, cut back to the last whole UTF-8 letter.
    static std::string shownName(const std::string& name, size_t maxBytes = kShownNameBytes);

    // Registers the board as the scene base's high score board (GlobalManager) and as what the desktop
    // host's leaderboards open.
    static void registerBoard();
    // Opens a board over the running scene: through the scene base's own action on a full-screen scene
    // (it becomes the scene's open popup), else in a popup of its own. Nothing when one is open already.
    static void showOverRunningScene();

    int getCurrentMode() const { return currentMode; }
    engine::Label* getStatusLabel() const { return statusLabel.get(); }
    engine::Label* getBestScoreLabel() const { return bestScoreLabel.get(); }
    engine::MenuItem* getLoginButton() const { return loginButton.get(); }
    engine::Node* getListHolder() const { return listHolder.get(); }
    engine::Sprite* getBackground() const { return background.get(); }
    engine::MenuItem* getNormalTab() const { return normalTab.get(); }
    engine::MenuItem* getEndlessTab() const { return endlessTab.get(); }
    engine::MenuItem* getDailyTab() const { return dailyTab.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton.get(); }
    engine::MenuItem* getRetryButton() const { return retryButton.get(); }
    engine::MenuItem* getWatchButton() const { return watchButton.get(); }

protected:
    HighScore() = default;

private:
    void showMode(int mode);
    void showTabs(int mode);
    // The player's own score beside a list.
    static std::string ownScoreText(int mode);
    void requestEverything();
    void leaveServices();

    engine::WeakRef<engine::Sprite> background;
    engine::WeakRef<engine::MenuItem> endlessTab;
    engine::WeakRef<engine::MenuItem> normalTab;
    engine::WeakRef<engine::Sprite> endlessSelected;
    engine::WeakRef<engine::Sprite> normalSelected;
    engine::WeakRef<engine::MenuItem> dailyTab;
    engine::WeakRef<engine::Sprite> dailySelected;
    engine::WeakRef<engine::MenuItem> closeButton;
    engine::WeakRef<engine::Label> statusLabel;
    engine::WeakRef<engine::Label> bestScoreLabel;
    engine::WeakRef<engine::MenuItem> loginButton;
    engine::WeakRef<engine::MenuItem> retryButton;
    engine::WeakRef<engine::MenuItem> watchButton;
    engine::WeakRef<engine::Layer> listHolder;
    int currentMode = kEndlessMode;
    bool listening_ = false;
};

}  // namespace nubo
