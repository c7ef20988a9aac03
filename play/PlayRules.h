// The level loop's arithmetic, kept apart from the scene so each rule reads on its own: the time bar's
// percentage and its star markers, the stars a win earns, the time bonus, the endless clock and the
// score thresholds of the achievements.
#pragma once

#include <array>
#include <vector>

namespace nubo {

class PlayRules {
public:
    struct StarMarkers {
        bool two = true;    // the marker at 30 % of the bar
        bool three = true;  // the marker at 50 %
        friend bool operator==(const StarMarkers&, const StarMarkers&) = default;
    };

    static constexpr int kPointsPerPair = 10;
    static constexpr float kEndlessSecondsPerPair = 2.0f;
    static constexpr float kClockItemSeconds = 30.0f;
    // Each bonus label leaves this long after the one before it; the bar empties at the same pace.
    static constexpr float kBonusLabelStep = 0.05f;
    static constexpr float kBonusLabelFlight = 1.0f;
    // Scores at which achievements 0, 1, 2, ... unlock.
    static constexpr std::array<int, 8> kAchievementScores = {10'000,  50'000,  100'000,   150'000,
                                                              300'000, 500'000, 1'000'000, 5'000'000};

    // What the time bar holds for the clock: timeLeft against the full length, kept within 0..100.
    static float timeBarPercent(float timeLeft, int timeLimit);
    // The markers for the bar's percentage: both from 50 %, only the two-star one above 30 %.
    static StarMarkers starMarkersAt(float percent);
    // A win's stars from the markers left standing: 3, 2 or 1.
    static int starsFor(const StarMarkers& markers);

    // Whole seconds turned into bonus labels (none when the clock is out).
    static int bonusSeconds(float timeLeft);
    // From the start of the bonus to the win screen: the last label's start plus its flight.
    static float winDelay(int bonusSeconds);

    // An endless pair adds 2 s; the bar's full length follows a clock that outgrows it.
    static void addEndlessPairTime(float& timeLeft, int& timeLimit);

    // Indices of every achievement the score has reached, in order.
    static std::vector<int> achievementsReached(int score);
};

}  // namespace nubo
