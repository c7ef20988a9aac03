/*
 * ActionInstant::advance runs execute() once per start; it acts on target_, or for CallFunc calls
 * the stored function, and does nothing when the target is null or the function is empty.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return RefPtr<CallFunc>(new CallFunc(std::move(fn))); }

void CallFunc::execute() {
    if (fn_) fn_();
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return RefPtr<RemoveSelf>(new RemoveSelf(cleanup)); }

void RemoveSelf::execute() {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RefPtr<Show> Show::create() { return RefPtr<Show>(new Show()); }

void Show::execute() {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return RefPtr<Hide>(new Hide()); }

void Hide::execute() {
    if (target_) target_->setVisible(false);
}

}  // namespace engine
