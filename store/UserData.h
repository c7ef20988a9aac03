// The player's saved record (gems, and per play mode the level, level-type counter, run score and best
// score), kept in the enciphered store DataEncrypt::share().
//
// Mode kNormalMode (store/PlayMode.h) is normal mode; any other value addresses the endless keys. No
// operation saves by itself: callers call save() after a batch of changes.
#pragma once

class UserData {
public:
    virtual ~UserData() = default;

    static int getLive();
    static void setLive(int gems);  // never below 0

    static int getLevel(int mode);
    static void setLevel(int level, int mode);  // below 1 is stored as 1

    static int getPlayType(int mode);  // 1 when unset
    static void setPlayType(int type, int mode);  // outside 1..8 is stored as 1

    static int getScore(int mode);
    static void setScore(int score, int mode);  // never below 0

    static int getHighScore(int mode);
    // Raises the best score only; gives the best score held afterwards.
    static int setHighScore(int score, int mode);

    // The mode's run score to 0, level and level-type counter to 1; gems and best score stay.
    static void resetUserData(int mode);

    // Writes the store's file; false (logged) when it could not be written.
    static bool save();

    // The gateway time of the last daily gift, kept here beside the engine store's copy, so that a
    // lost or reset key-value file cannot hand out a second gift the same day. 0 when never given.
    static int getGiftTime();
    static void setGiftTime(int serverTime);
};
