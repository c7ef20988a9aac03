// The gateway's online score lists: pushes the player's best score of a mode under the account name, and
// downloads a mode's top list for whoever listens (the high score board).
//
// Main thread only. Pushes are fire-and-forget; a list reply is read as outside input: a body that is not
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

    // The game's instance, over the engine's HTTP client and the game's account.
    static HighScoreSystem* system();
    // Tests: the next system() makes a new instance.
    static void resetSystem();

    HighScoreSystem(engine::HttpClient& http, engine::RefPtr<AccountSystem> account);

    // Pushes the best score of `mode` under the account name; nothing when there is no account yet (the
    // account's creation has then just started).
    void pushHighscore(int mode);
    // Sends a score push with the gameID of the mode last given to pushHighscore.
    void pushHighScore(const std::string& username, int score);
    // Downloads the top list of a mode; the reply goes to the listeners.
    void getHighScore(int mode);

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

    engine::HttpClient& http_;
    engine::RefPtr<AccountSystem> account_;  // held: the account outlives a reset of its accessor
    int mode = 0;
    std::vector<HighScoreListener*> listeners;
};

}  // namespace nubo
