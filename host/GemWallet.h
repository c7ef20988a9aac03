// Where the reward of a watched video goes: the player's gem balance and a way to save it.
#pragma once

namespace nubo {

class GemWallet {
public:
    virtual ~GemWallet() = default;
    virtual int getLive() = 0;
    virtual void setLive(int live) = 0;
    virtual void save() = 0;
};

}  // namespace nubo
