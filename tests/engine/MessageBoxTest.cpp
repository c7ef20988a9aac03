// Which presenter shows a message: the game's cards win over the window's platform dialog, which stops
// the frame loop over the last frame drawn.
#include "engine/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageBoxTest, TheGamesPresenterWinsOverTheWindowsAndTheWindowsIsTheFallback) {
    std::vector<std::string> game, window;
    engine::MessageBox::setWindowPresenter(
        [&](const std::string& title, const std::string& text) { window.push_back(title + ": " + text); });
    engine::MessageBox::show("one", "Reward");
    engine::MessageBox::setPresenter(
        [&](const std::string& title, const std::string& text) { game.push_back(title + ": " + text); });
    engine::MessageBox::show("two", "Reward");
    engine::MessageBox::setPresenter(nullptr);
    engine::MessageBox::show("three", "Saved progress");
    engine::MessageBox::setWindowPresenter(nullptr);
    engine::MessageBox::show("four", "Saved progress");  // logged only

    EXPECT_EQ(game, std::vector<std::string>{"Reward: two"});
    EXPECT_EQ(window, (std::vector<std::string>{"Reward: one", "Saved progress: three"}));
}

}  // namespace
