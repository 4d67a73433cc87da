// A folder of this test process's own under the temporary folder, removed when the process ends. A name
// in a shared /tmp that only the process ID tells apart may already be another user's (the same ID in an
// earlier run, its file left behind), and then cannot be written.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <stdlib.h>
#endif

class PrivateTempDir {
public:
    // The folder with a trailing separator, as testing::TempDir() gives its own.
    static const std::string& path()
    {
        static const PrivateTempDir dir;
        return dir.path_;
    }

private:
    PrivateTempDir()
    {
        path_ = testing::TempDir();
#ifndef _WIN32  // Windows' temporary folder is the user's own
        std::string pattern = path_ + "tempravox-test.XXXXXX";
        if (mkdtemp(pattern.data())) {
            made_ = pattern;
            path_ = pattern + "/";
        }
#endif
    }
    ~PrivateTempDir()
    {
        std::error_code ignored;
        if (!made_.empty())
            std::filesystem::remove_all(made_, ignored);
    }

    std::string path_;
    std::string made_;
};
