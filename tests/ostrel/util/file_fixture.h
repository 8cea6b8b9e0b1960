#pragma once

// A game folder of its own for each test: root "home" points into a fresh temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"

class FileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentha-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        m_home = m_root + "Game/";
        std::filesystem::create_directories(m_home);
        m_server = std::make_unique<aFileServer>();
        m_server->setHome(m_home);
        log_setCapture(&m_log);
    }
    void TearDown() override {
        log_setCapture(nullptr);
        m_server.reset();
        file_clearArchiveCache();
        file_forgetDiskCache();
        std::filesystem::remove_all(m_root);
    }

    // Writes a file below the game folder, outside the file layer.
    void put(const std::string& relative, const std::string& data) {
        const std::filesystem::path p = m_home + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
        file_forgetDiskCache();
    }
    std::string read(const char* path) {
        uint32_t size = 0;
        unsigned char* data = file_readFullAndMalloc(path, size);
        std::string text(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
        delete[] data;
        return text;
    }

    std::string m_root;  // holds the game folder, so things can be put beside it
    std::string m_home;
    std::string m_log;
    std::unique_ptr<aFileServer> m_server;
};
