// The gateway's online score lists: pushes the player's best score of a mode under the account name, and
// downloads a mode's top list for whoever listens (the high score board).
//
// Every push carries the account's token. A list asked for while a push of ours, or the account it waits
// for, is on its way goes out once they are answered, so the list shows what was just pushed.
//
// Main thread only. Push replies are not read; a list reply is read as outside input: a body that is not
// an array of objects with string members of the expected forms (or whose scores do not fit an int) is
// delivered as an empty list, and at most the 100 rows asked for are passed on. Listeners are not owned:
// one that goes away must remove itself first, and a reply that arrives after that reaches nobody.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/HttpResponse.h"
#include "engine/Ref.h"
#include "online/AccountSystem.h"
#include "online/HighScoreListener.h"

namespace engine {
class HttpClient;
}

namespace nubo {

class HighScoreSystem : public engine::Ref {
public:
    static constexpr int kMaxRows = 100;  // the request's "limit=100"
    // getHighScore's third list beside the two modes: today's daily challenge ("NuboDaily-<today>").
    static constexpr int kDailyList = 2;

    // The game's instance, over the engine's HTTP client and the game's account.
    static HighScoreSystem* system();
    // Tests: the next system() makes a new instance.
    static void resetSystem();

    HighScoreSystem(engine::HttpClient& http, engine::RefPtr<AccountSystem> account);

    // Pushes the best score of `mode` under the account name. Without an account yet, its creation has
    // just started (or was on its way), and the push goes out once the account is stored.
    void pushHighscore(int mode);
    // Sends a score push, with the account's token, with the gameID of the mode last given to
    // pushHighscore.
    void pushHighScore(const std::string& username, int score);
    // Downloads the top list of a mode (or kDailyList), after the pushes on their way; the reply goes to
    // the listeners with that mode.
    void getHighScore(int mode);
    // The gameID a list read asks for: the mode's, or today's daily list (by the time source).
    static std::string listGameId(int mode);

    void addListener(HighScoreListener* listener);
    // A listener that is not in the list leaves it unchanged.
    void removeListener(HighScoreListener* listener);
    // Hands a delivery to every listener in list order.
    void onReceiveData(int status, int mode, ScoreData** rows, int count);

    size_t listenerCount() const { return listeners.size(); }

    // The rows a reply body holds; false (and no rows) when it is not of the list's form.
    static bool parseRows(const std::string& body, std::vector<ScoreData>& rows);
    // The leading decimal integer of a text (an optional sign, then digits; 0 without digits); false when
    // it does not fit an int.
    static bool leadingInteger(const std::string& text, int& value);

private:
    void onResponse(const engine::HttpResponse& response);
    void sendList(int mode);
    void writeDone();

    engine::HttpClient& http_;
    engine::RefPtr<AccountSystem> account_;  // held: the account outlives a reset of its accessor
    int mode = 0;
    std::vector<HighScoreListener*> listeners;
    int writesOnTheirWay_ = 0;        // pushes sent or waiting for the account, not yet answered
    std::vector<int> listsWaiting_;   // modes whose list goes out when those are done, each once
};

}  // namespace nubo
