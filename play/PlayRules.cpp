// The level loop's arithmetic.
#include "play/PlayRules.h"

#include <algorithm>

namespace nubo {

// 45 s left of 60 gives 75. A limit of 0 or less returns an empty bar before the division.
float PlayRules::timeBarPercent(float timeLeft, int timeLimit) {
    if (timeLimit <= 0) return 0.0f;
    return std::clamp(timeLeft * 100.0f / static_cast<float>(timeLimit), 0.0f, 100.0f);
}

// At 40 % the three-star marker is gone and the two-star one still stands.
PlayRules::StarMarkers PlayRules::starMarkersAt(float percent) {
    StarMarkers markers;
    markers.three = percent >= 50.0f;
    // Exactly 30 % already hides the two-star marker: only a bar past it keeps it.
    markers.two = percent > 30.0f;
    return markers;
}

int PlayRules::starsFor(const StarMarkers& markers) {
    if (markers.three) return 3;
    return markers.two ? 2 : 1;
}

// The cast drops the fraction: 12.9 gives 12.
int PlayRules::bonusSeconds(float timeLeft) { return std::max(static_cast<int>(timeLeft), 0); }

// 12 labels give 13 * 0.05 + 1 = 1.65 s; none still gives 1.05 s.
float PlayRules::winDelay(int bonusSeconds) {
    return static_cast<float>(std::max(bonusSeconds, 0) + 1) * kBonusLabelStep + kBonusLabelFlight;
}

// With 59.5 s of 60, the clock becomes 61.5 and the limit 61; timeBarPercent clamps the excess.
void PlayRules::addEndlessPairTime(float& timeLeft, int& timeLimit) {
    timeLeft += kEndlessSecondsPerPair;
    if (timeLeft > static_cast<float>(timeLimit)) timeLimit = static_cast<int>(timeLeft);
}

std::vector<int> PlayRules::achievementsReached(int score) {
    std::vector<int> reached;
    for (int i = 0; i < static_cast<int>(kAchievementScores.size()); ++i) {
        if (score >= kAchievementScores[i]) reached.push_back(i);
    }
    return reached;
}

}  // namespace nubo
