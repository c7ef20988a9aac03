/*
 * Logs a message, then hands it to at most one of two process-wide presenters; with neither set,
 * the log line is all that happens.
 */
#include "engine/MessageBox.h"

#include "engine/Log.h"

namespace engine {

namespace {
// A function-local static is built on first use, so a presenter can be set even during static
// initialisation.
MessageBox::Presenter& presenterSlot() {
    static MessageBox::Presenter presenter;
    return presenter;
}

MessageBox::Presenter& windowPresenterSlot() {
    static MessageBox::Presenter presenter;
    return presenter;
}
}  // namespace

void MessageBox::show(const std::string& text, const std::string& title) {
    log("message box [%s]: %s", title.c_str(), text.c_str());
    if (presenterSlot()) {
        // Presenters take the title first, the reverse of show().
        presenterSlot()(title, text);
    } else if (windowPresenterSlot()) {
        windowPresenterSlot()(title, text);
    }
}

void MessageBox::setPresenter(Presenter presenter) { presenterSlot() = std::move(presenter); }

void MessageBox::setWindowPresenter(Presenter presenter) { windowPresenterSlot() = std::move(presenter); }

}  // namespace engine
