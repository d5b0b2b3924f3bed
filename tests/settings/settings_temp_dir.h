/*
 * A gtest fixture that gives each test a new folder under the system's temporary folder, made in
 * SetUp and removed with all its contents in TearDown. The static helpers write and read whole
 * files as raw bytes and list a folder's names in sorted order.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin {

// A fresh folder under the system's temporary folder for each test, removed afterwards.
class SettingsTempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        // Two random numbers in the name make it unlikely that tests running at once share a
        // folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("tessarin-settings-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }

    static void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
        // trunc replaces any earlier content, and binary writes the bytes without newline
        // translation.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string readBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in a folder, to see that no temporary file was left behind.
    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no set order, so sorting lets a test compare against a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path dir_;
};

}  // namespace tessarin
