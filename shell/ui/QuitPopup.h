// The quit popup the scene base opens on Back: quit, rate and close buttons, and a random promotion
// record's picture as a button to its store link when the picture is there ("douwantowit_qc.png"
// otherwise). PromoSystem::creatQuitPopup builds it once install() has handed it over.
#pragma once

#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "online/PromoSystem.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

class QuitPopup {
public:
    // Makes this the builder of promos.creatQuitPopup.
    static void install(PromoSystem& promos);
    // The popup over the running scene's visible size, its middle growing in; the caller adds it.
    static engine::RefPtr<PopupTopLayer> create(PromoSystem& promos, engine::MenuItem::Callback close);
};

}  // namespace nubo
