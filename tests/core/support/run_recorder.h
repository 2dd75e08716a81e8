#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wizard/run.h"

namespace vorn::testing {

// A run's host that keeps the message and error boxes' texts in order.
class RecorderHost final : public RunHost {
public:
    void ShowRunMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

// A file's bytes; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a file the test expects to have been written; a file that cannot be read
// fails the test, so that two missing files never compare equal.
inline std::string WrittenFileText(const std::filesystem::path& path) {
    EXPECT_TRUE(std::ifstream(path, std::ios::binary).is_open()) << path << " cannot be read";
    return FileText(path);
}

}  // namespace vorn::testing
