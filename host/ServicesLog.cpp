// Appending to the services log and keeping it small.
#include "host/ServicesLog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"

namespace nubo {

namespace {

std::string withoutControls(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

void rotateIfLarge(const std::string& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size < ServicesLog::MAX_BYTES) return;
    std::filesystem::rename(file, file + ".1", ec);
    if (ec) engine::log("services log: cannot move %s aside: %s", file.c_str(), ec.message().c_str());
}

}  // namespace

std::string ServicesLog::path() { return engine::FileUtils::getInstance().getStatePath() + FILE_NAME; }

bool ServicesLog::append(const std::string& text) {
    const std::string file = path();
    rotateIfLarge(file);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << engine::TimeSource::now() << ' ' << withoutControls(text) << '\n';
    out.flush();
    if (!out) {
        engine::log("services log: cannot write %s", file.c_str());
        return false;
    }
    return true;
}

}  // namespace nubo
