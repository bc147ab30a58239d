// Scratch files for tests: a unique path in the temporary folder, read back byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <windows.h>

// The process id keeps test programs that run at once apart, and the counter keeps calls apart, so
// one name asked for twice gives two paths. No file is created here.
inline std::string ScratchPath(const std::string& name)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    static int counter = 0;
    return std::string(folder) + "kvtest_" + std::to_string(GetCurrentProcessId()) + "_"
        + std::to_string(++counter) + "_" + name;
}

inline bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Mode "wb" cuts an existing file to nothing first, so empty bytes empty it.
inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
