// One level played by a bot at a fixed human pace on the real play scene, stepped headless frame by
// frame: the board, the clock, the shifts, the face-down tiles and the reshuffles are the game's own.
#pragma once

#include <cstdint>

namespace nubo {

class Card;
class MapNubo;
class PlayNormal;

struct LevelResult {
    int level = 0;
    int64_t now = 0;        // the time source's "now": it seeds the deal
    double pace = 0.0;      // seconds of game time between two pairs the bot removes
    bool won = false;
    double timeUsed = 0.0;  // seconds of clock used (the whole clock when lost)
    int timeLimit = 0;
    int stars = 0;          // 0 when lost
    int reshuffles = 0;     // reshuffles during play (the deal's own is not counted)
    int tiles = 0;          // tiles dealt
    int recalled = 0;       // pairs the bot had to take with a face-down tile in them
};

class LevelRun {
public:
    // Frames of dt seconds; no items are used, and the buy-time offer counts as a loss.
    LevelRun(int level, int64_t now, double pace, float dt) : level_(level), now_(now), pace_(pace), dt_(dt) {}

    // Builds the level's play scene, plays it to its end and tears it down again.
    LevelResult play();

private:
    // One frame of the bot's attention: takes the next pair when the pace allows.
    void think(PlayNormal& scene, double clock);

    int level_;
    int64_t now_;
    double pace_;
    float dt_;
    double lastPair_ = 0.0;  // clock seconds of the last pair (the clock's start before the first)
    int recalled_ = 0;
};

}  // namespace nubo
