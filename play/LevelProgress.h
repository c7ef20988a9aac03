// What a finished level writes: the player record (gems, the furthest level and its type, the run
// score, the best score), the map's stars, and the scores handed to the game-services leaderboards.
#pragma once

namespace nubo {

class LevelProgress {
public:
    // The scene's own copies of what a win may move on.
    struct Win {
        int level;      // raised by one when the furthest level reached was won
        int levelType;  // raised with it (a 9 is stored as 1)
        bool advanced;  // whether the furthest level was won
    };

    // Saves the gems and raises the mode's best score to the level's score; when `level` is the mode's
    // furthest level, unlocks the next one, adds the score to the run score (held at the int range)
    // and submits the run score. An earlier level won again changes none of those. In normal mode
    // the map's `stars` go into the same save as pending star counts of the map `level`, so a kill
    // before saveMapStars loses none of them: the next start writes them.
    static Win saveWin(int playMode, int level, int levelType, int score, int live, int stars);
    // Keeps the better of the stored and the new star count of a normal-mode map.
    static void saveMapStars(int mapId, int stars);
    // Raises the best score, resets an endless run, and submits the level's or run's own score.
    static void saveLoss(int playMode, int mapId, int score);
};

}  // namespace nubo
