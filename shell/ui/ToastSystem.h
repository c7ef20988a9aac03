// Short messages ("Map not unlock") that slide in from the top edge, stay a moment and slide out. One
// toast at a time, shown as the director's notification node so it stays above scene changes: white
// text on a dark plate, wholly below the top edge while it stays.
#pragma once

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace nubo {

class ToastSystem {
public:
    // The game's instance, initialised on the first call.
    static ToastSystem* system();

    ToastSystem() = default;
    virtual ~ToastSystem() = default;

    // Reads the window size.
    void initToast();
    // Replaces any toast shown now; the replaced one's run stops with it, so every toast gets its full
    // 2.5 s (0.5 s in, 1.5 s still, 0.5 s out).
    void showText(const char* text);
    // Clears the notification node, whichever node it is.
    void destroy();

    engine::Label* getToastLabel() const { return toastLabel.get(); }
    // The plate the label sits on (the notification node while a toast shows).
    engine::Node* getToastPlate() const { return toastPlate.get(); }

private:
    engine::WeakRef<engine::Label> toastLabel;
    engine::WeakRef<engine::Node> toastPlate;
    engine::Size winSize;
};

}  // namespace nubo
