// A clean world for one store test: its own writable directory and resource root in temporary
// folders, a fixed clock, captured log lines, and the store singletons reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// GoogleTest builds a new object for each test, so the two folders and the log capture are new
// each time. They are destroyed after TearDown, so the folders still exist while the singletons
// are reset.
class StoreTest : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1700000000;

    void SetUp() override {
        auto& files = engine::FileUtils::getInstance();
        files.reset();
        files.setWritablePath(data_.path());
        files.setResourceRoot(resources_.path());
        files.setSearchPaths({"iphone-hd"});
        engine::TimeSource::setFixed(kNow);
        // The singletons go last, when the paths and the clock are in place, so that an instance
        // created by the test starts out from this test's folders and time.
        resetSingletons();
    }

    void TearDown() override {
        // The stores are dropped while the writable path still points at the temporary folder, so
        // a write on their way out would land there.
        resetSingletons();
        engine::TimeSource::useRealTime();
        engine::FileUtils::getInstance().reset();
    }

    static void resetSingletons() {
        DataManager::resetInstance();
        DBManager::resetInstance();
        DataEncrypt::resetInstance();
    }

    const std::string& dataDir() const { return data_.path(); }
    std::string dataFile(const std::string& name) const { return data_.file(name); }

    // A resource under the search path "iphone-hd", as the game ships them.
    void writeResource(const std::string& name, const std::string& text) {
        std::string path = resources_.file("iphone-hd/" + name);
        // The name may hold a subfolder, and an output stream does not create folders. The slash
        // is sure to be found because the path contains "iphone-hd/".
        engine::FileUtils::createDirectories(path.substr(0, path.rfind('/')));
        std::ofstream(path, std::ios::binary) << text;
    }

    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<uint8_t> readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector, the same as an empty file, so a test
        // that must tell them apart has to check for the file itself.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    size_t countLogged(const std::string& line) const {
        // Counts lines equal to the whole text, whereas loggedContaining accepts a part of it.
        const std::vector<std::string> lines = log_.lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool loggedContaining(const std::string& part) const { return log_.contains(part); }
    void clearLog() { log_.clear(); }

private:
    testsupport::TempDir data_;
    testsupport::TempDir resources_;
    testsupport::LogCapture log_;
};
