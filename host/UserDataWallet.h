// The game's gem wallet: the player record's gem balance ("normal-live") and its save.
#pragma once

#include "host/GemWallet.h"

namespace nubo {

class UserDataWallet : public GemWallet {
public:
    int getLive() override;
    void setLive(int live) override;
    void save() override;
};

}  // namespace nubo
