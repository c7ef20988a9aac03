// Checkpoints of a run.
#include "play/RunSnapshot.h"

#include <cstdio>

#include "board/Card.h"
#include "board/MapNubo.h"
#include "engine/FloatBits.h"
#include "play/PlayNormal.h"

namespace nubo {

namespace {

uint32_t boardHash(const MapNubo* board) {
    uint32_t h = 2166136261u;  // FNV-1a over kind, column and row of every tile in list order, then the selected cell
    // Feeds a number in as four bytes, lowest first. Shifting the unsigned value gives the same
    // hash on every byte order, and -1 simply becomes four bytes of 255.
    auto mix = [&h](int v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
            h *= 16777619u;
        }
    };
    // Without a board the hash is the bare start value.
    if (!board) return h;
    // The list order counts: the same tiles in another order give another hash.
    for (const auto& tile : board->getTiles()) {
        mix(tile->getKind());
        mix(tile->getCellX());
        mix(tile->getCellY());
    }
    const Card* selected = board->getSelectedTile();
    // -1 marks "nothing selected", so that it differs from a selected tile in cell 0, 0.
    mix(selected ? selected->getCellX() : -1);
    mix(selected ? selected->getCellY() : -1);
    return h;
}

}  // namespace

ReplayCheck RunSnapshot::of(const PlayNormal& scene, uint32_t frame) {
    ReplayCheck c;
    c.frame = frame;
    c.score = scene.getScore();
    const MapNubo* board = scene.getBoard();
    c.tiles = board ? board->countCardOnMap() : 0;
    c.status = scene.getStatusPlay();
    c.live = scene.getLive();
    c.board = boardHash(board);
    c.timeLeft = scene.getTimeLeft();
    return c;
}

bool RunSnapshot::sameState(const ReplayCheck& a, const ReplayCheck& b) {
    return a.score == b.score && a.tiles == b.tiles && a.status == b.status && a.live == b.live && a.board == b.board;
}

std::string RunSnapshot::difference(const ReplayCheck& now, const ReplayCheck& recorded) {
    char text[128];
    // The fields are tried in a fixed order and the first difference is reported. The hash comes
    // after the plain numbers because it cannot tell which tile differs.
    if (now.score != recorded.score) {
        std::snprintf(text, sizeof text, "score %d where the run had %d", now.score, recorded.score);
    } else if (now.tiles != recorded.tiles) {
        std::snprintf(text, sizeof text, "%d tiles left where the run had %d", now.tiles, recorded.tiles);
    } else if (now.status != recorded.status) {
        std::snprintf(text, sizeof text, "play state %d where the run had %d", now.status, recorded.status);
    } else if (now.live != recorded.live) {
        std::snprintf(text, sizeof text, "%d gems where the run had %d", now.live, recorded.live);
    } else if (now.board != recorded.board) {
        std::snprintf(text, sizeof text, "the tiles lie (or are selected) otherwise than in the run");
    } else if (engine::floatBits(now.timeLeft) != engine::floatBits(recorded.timeLeft)) {
        // The bits of the clocks are compared, so a difference too small for six decimals still
        // counts, and both numbers may then print alike.
        std::snprintf(text, sizeof text, "%.6f s left where the run had %.6f s", static_cast<double>(now.timeLeft),
                      static_cast<double>(recorded.timeLeft));
    } else {
        // An empty text means that everything matched; RunPlayback tests for exactly that.
        return {};
    }
    return text;
}

}  // namespace nubo
