// One promotion record: another game of the maker with its store link and its picture, a file in the
// writable directory.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace nubo {

class PromoObject : public engine::Ref {
public:
    static engine::RefPtr<PromoObject> create() { return engine::makeRef<PromoObject>(); }

    std::string gamename;
    std::string promoLink;  // the store link
    std::string promoImg;   // the picture's file name in the writable directory
    std::string des;
    std::string md5;
};

}  // namespace nubo
