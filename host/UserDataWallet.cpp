// The gem wallet over the player record.
#include "host/UserDataWallet.h"

#include "store/UserData.h"

namespace nubo {

int UserDataWallet::getLive() { return UserData::getLive(); }

void UserDataWallet::setLive(int live) { UserData::setLive(live); }

void UserDataWallet::save() { UserData::save(); }

}  // namespace nubo
