// A clean world for a play test: the game fixture (fresh engine, temporary writable directory, the
// repo's resources, English, the headless frame) with the game's atlases loaded, a fixed "now", fresh
// store and ad singletons, a recording host, and a daily gift handed in that asks the gateway nothing
// (a test hands it the server's reply when it wants a gift); all put back when the test ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "host/RecordingHost.h"
#include "play/PlayNormal.h"
#include "support/GameFixture.h"

namespace playtest {

class PlayTestEnv : public testsupport::GameFixture {
protected:
    static constexpr int64_t kNow = 1'700'000'000;

    void SetUp() override;
    void TearDown() override;

    static void resetStore();
    static void resetOnline();
    // A later start of the game: the store is read again from the files.
    static void restartStore() { resetStore(); }

    // Hands the daily gift the gateway's reply to its server-time request (a body of decimal seconds).
    static void replyServerTime(const std::string& body);

    // Builds a play scene, runs it and steps one frame so that it is on stage.
    nubo::PlayNormal* startLevel(int mode, int mapId);
    // The same for a scene made elsewhere (a daily challenge, a playback).
    nubo::PlayNormal* startScene(engine::RefPtr<nubo::PlayNormal> scene);
    nubo::PlayNormal* play() const;

    // The first node named `name` below root (depth first), or nullptr.
    static engine::Node* find(const engine::Node* root, const std::string& name);
    // Taps the centre of a node as drawn, then steps one frame.
    void tapAndStep(const engine::Node* node);
    // Taps the node named `name` below root; fails the test when there is none.
    void tapNamed(const engine::Node* root, const std::string& name);
    void pressBack();
    // Steps frames until pred() holds (at most maxFrames); whether it holds.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames = 60 * 120) { return runner.stepUntil(pred, maxFrames); }

    // The scripted player: taps the first pair of idle tiles the finder joins; false when the board
    // takes no touch now or holds no such pair.
    bool tapJoinablePair();
    // Plays pairs until `leave` tiles are left (false when they are not after maxFrames).
    bool clearBoard(int maxFrames = 60 * 60, int leave = 0);

    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();

private:
    engine::RefPtr<nubo::PlayNormal> scene_;
};

}  // namespace playtest
