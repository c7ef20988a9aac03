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

namespace nubo {

namespace {

bool plainShotName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return c > 0x20 && c != 0x7f && c != '/' && c != '\\';
    });
}

bool keyNamed(const std::string& name, engine::KeyCode& key) {
    using engine::KeyCode;
    static const std::pair<const char*, KeyCode> kKeys[] = {
        {"back", KeyCode::Back},   {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},   {"enter", KeyCode::Enter}, {"space", KeyCode::Space}, {"tab", KeyCode::Tab},
        {"p", KeyCode::P},         {"m", KeyCode::M},         {"f11", KeyCode::F11},
    };
    for (const auto& [text, code] : kKeys) {
        if (name == text) {
            key = code;
            return true;
        }
    }
    return false;
}

std::optional<ScriptPlayer::Event> parseLine(const std::string& line, std::string& why) {
    std::istringstream in(line);
    ScriptPlayer::Event e;
    long long frame = -1;
    std::string verb, rest;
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
    } else if (verb == "shot") {
        in >> e.name;
        if (!plainShotName(e.name)) {
            why = "shot takes a plain file name";
            return std::nullopt;
        }
        e.kind = ScriptPlayer::Event::Kind::Shot;
    } else {
        why = "unknown event \"" + verb + "\" (tap, key or shot)";
        return std::nullopt;
    }
    if (in >> rest) {
        why = "unexpected text after the event";
        return std::nullopt;
    }
    return e;
}

}  // namespace

std::optional<ScriptPlayer> ScriptPlayer::parse(const std::string& text, std::string& error) {
    ScriptPlayer player;
    std::istringstream in(text);
    std::string line;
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
    std::stable_sort(player.events_.begin(), player.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return player;
}

std::optional<ScriptPlayer> ScriptPlayer::load(const std::string& path, std::string& error) {
    std::error_code ec;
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

void ScriptPlayer::onFrame(uint64_t frame) {
    auto& input = engine::Director::getInstance().getEventDispatcher();
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        switch (e.kind) {
            case Event::Kind::Tap:
                input.tap(e.point);
                break;
            case Event::Kind::Key:
                input.keyPressed(e.key);
                input.keyReleased(e.key);
                break;
            case Event::Kind::Shot:
                if (shot_) shot_(e.name);
                else engine::log("script: no screenshot folder for shot %s", e.name.c_str());
                break;
        }
    }
}

}  // namespace nubo
