// Reading an input script and replaying its events on their frames.
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace nubo {

namespace {

// The name must stay one path component, so both slashes and the two dot names are refused, as are
// spaces and control characters. Bytes from 0x80 up pass, so a name may hold UTF-8 letters.
bool plainShotName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return c > 0x20 && c != 0x7f && c != '/' && c != '\\';
    });
}

// Well-formed UTF-8 without control characters: what a keyboard can type into a field.
bool typable(const std::string& text) {
    // Decoding and encoding again must give back the same bytes; text that changes on the way is
    // refused, and so is empty text.
    if (text.empty() || engine::utf8::encode(engine::utf8::decode(text)) != text) return false;
    // The bytes are compared as unsigned: as negative chars, those of a multi-byte letter would
    // fall below 0x20 and be refused.
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool keyNamed(const std::string& name, engine::KeyCode& key) {
    using engine::KeyCode;
    static const std::pair<const char*, KeyCode> kKeys[] = {
        {"back", KeyCode::Back},   {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},   {"enter", KeyCode::Enter}, {"space", KeyCode::Space}, {"tab", KeyCode::Tab},
        {"p", KeyCode::P},         {"m", KeyCode::M},         {"f11", KeyCode::F11},
    };
    for (const auto& [text, code] : kKeys) {
        // The match is exact and case-sensitive; key keeps its old value when nothing matches.
        if (name == text) {
            key = code;
            return true;
        }
    }
    return false;
}

// Reads the frame number and the verb, then what that verb takes. On failure why holds the reason
// without a line number, which parse() adds.
std::optional<ScriptPlayer::Event> parseLine(const std::string& line, std::string& why) {
    std::istringstream in(line);
    ScriptPlayer::Event e;
    long long frame = -1;
    std::string verb, rest;
    // Read as a signed number so that "-5" can be seen and refused; reading straight into an
    // unsigned type would wrap it to a huge frame.
    if (!(in >> frame) || frame < 0) {
        why = "a line starts with its frame number";
        return std::nullopt;
    }
    e.frame = static_cast<uint64_t>(frame);
    in >> verb;
    if (verb == "tap") {
        if (!(in >> e.point.x >> e.point.y)) {
            why = "tap takes X and Y";
            return std::nullopt;
        }
        e.kind = ScriptPlayer::Event::Kind::Tap;
    } else if (verb == "key") {
        std::string key;
        in >> key;
        if (!keyNamed(key, e.key)) {
            why = "unknown key \"" + key + "\" (back, left, right, up, down, enter, space, tab, p, m or f11)";
            return std::nullopt;
        }
        e.kind = ScriptPlayer::Event::Kind::Key;
    } else if (verb == "text") {
        // The text is the rest of the line after one space, so it may hold spaces of its own.
        std::string typed = in.eof() ? std::string() : line.substr(static_cast<size_t>(in.tellg()));
        // A script with CRLF line ends leaves a carriage return here, which typable() would refuse
        // as a control character.
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        // The stream stopped right after the verb, so the separator still leads the text. "12 text
        // hi", with two spaces, gives " hi": one is dropped and the other is typed.
        if (!typed.empty()) typed.erase(0, 1);
        if (!typable(typed)) {
            why = "text takes UTF-8 letters after one space, without control characters";
            return std::nullopt;
        }
        e.name = std::move(typed);
        e.kind = ScriptPlayer::Event::Kind::Text;
        // Returns before the check for leftover words below, which would refuse a text of several
        // words because the stream has not read past the verb.
        return e;
    } else if (verb == "pad") {
        std::string button;
        in >> button;
        auto named = engine::gamepadButtonNamed(button);
        if (!named) {
            why = "unknown pad button \"" + button + "\" (up, down, left, right, a, b, start or y)";
            return std::nullopt;
        }
        e.button = *named;
        e.kind = ScriptPlayer::Event::Kind::Pad;
    } else if (verb == "shot") {
        in >> e.name;
        // A line without a name leaves e.name empty, which is refused here too.
        if (!plainShotName(e.name)) {
            why = "shot takes a plain file name";
            return std::nullopt;
        }
        e.kind = ScriptPlayer::Event::Kind::Shot;
    } else {
        why = "unknown event \"" + verb + "\" (tap, key, text, pad or shot)";
        return std::nullopt;
    }
    // Anything left but white space is an error, so "3 tap 10 20 30" fails on the 30, while the
    // carriage return of a CRLF line passes.
    if (in >> rest) {
        why = "unexpected text after the event";
        return std::nullopt;
    }
    return e;
}

}  // namespace

// The first bad line stops the parse and no player is returned. A text without events gives a
// player that is finished at once.
std::optional<ScriptPlayer> ScriptPlayer::parse(const std::string& text, std::string& error) {
    ScriptPlayer player;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in the message matches the one an
    // editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string why;
        auto event = parseLine(line, why);
        if (!event) {
            error = "script line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        player.events_.push_back(*event);
    }
    // onFrame() stops at the first event of a later frame and lastFrame() reads the last element,
    // so both need this order. The sort is stable to keep file order within a frame.
    std::stable_sort(player.events_.begin(), player.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return player;
}

std::optional<ScriptPlayer> ScriptPlayer::load(const std::string& path, std::string& error) {
    std::error_code ec;
    // Opening a folder as a file can succeed on Linux and then read nothing, which would pass for
    // an empty script.
    if (std::filesystem::is_directory(path, ec)) {
        error = "the script " + path + " is a folder";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

bool ScriptPlayer::hasPadEvents() const {
    return std::any_of(events_.begin(), events_.end(), [](const Event& e) { return e.kind == Event::Kind::Pad; });
}

bool ScriptPlayer::plugInGamepad() {
    // A pad given through setGamepad() is kept; one is made only when there is none. attach() runs
    // on each call, so onFrame() can call this for every pad line.
    if (!pad_) pad_ = std::make_shared<engine::VirtualGamepad>();
    return pad_->attach();
}

// Expects rising frame numbers. Events of skipped frames are played late, not lost: with events on
// frames 3 and 5, a first call with 5 plays both.
void ScriptPlayer::onFrame(uint64_t frame) {
    auto& input = engine::Director::getInstance().getEventDispatcher();
    // Last frame's buttons are let go first: each was seen held for one frame.
    for (engine::GamepadButton button : heldButtons_) pad_->setButton(button, false);
    heldButtons_.clear();
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // next_ moves on before the event is handled, so one that cannot be delivered is logged
        // and passed over, not tried again on the next frame.
        const Event& e = events_[next_++];
        switch (e.kind) {
            case Event::Kind::Tap:
                input.tap(e.point);
                break;
            case Event::Kind::Key:
                input.keyPressed(e.key);
                input.keyReleased(e.key);
                break;
            case Event::Kind::Text:
                // One letter per delivery, as a key press at a time would give it.
                for (char32_t letter : engine::utf8::decode(e.name)) input.textInput(engine::utf8::encode({letter}));
                break;
            case Event::Kind::Pad:
                if (!plugInGamepad()) {
                    engine::log("script: no game controller for pad lines");
                    break;
                }
                pad_->setButton(e.button, true);
                // Remembered so that the next call can release it. Buttons get here only after
                // plugInGamepad() has set pad_, which the release loop uses unchecked.
                heldButtons_.push_back(e.button);
                break;
            case Event::Kind::Shot:
                if (shot_) shot_(e.name);
                else engine::log("script: no screenshot folder for shot %s", e.name.c_str());
                break;
        }
    }
}

}  // namespace nubo
