#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qv::test {

// Folder of the committed test data.
std::string DataDir();

// Whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh folder under the system's temporary folder, removed by its owner.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Polls condition until it holds or 10 s have passed; true when it held.
// Inline: the Windows tests share it without the rest of this file.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qv::test
