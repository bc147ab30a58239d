/*
 * Loads a figure from a file or from memory, telling plain stick text from a zip package by the
 * first four bytes. Plain text is read straight into the caller's figure, while a package is built
 * up in a new one that replaces the caller's only when all its parts were accepted. Both entry
 * points meet in LoadData, which needs to know whether a NUL follows the data. Failure is a false
 * return, with err left empty where the data is not recognised at all.
 */
#include "figures/Package.h"

#include "figures/Platform.h"
#include "figures/Unzip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace body {

namespace {

// Position of the extension: the last '.' after any '\', '/' or ':'; npos when none.
std::size_t ExtensionAt(const std::string& name)
{
    // The separator check keeps a dot in a folder name from counting: "a.b/hat" has no extension,
    // while "a.b/hat.bmp" has one at position 7.
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/:");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return std::string::npos;
    return dot;
}

// The version a plain text declares on a "version=" line within its first 1000 bytes.
double PlainTextVersion(const char* data, std::size_t len)
{
    static const char kKey[] = "\nversion=";
    const std::size_t keyLen = sizeof kKey - 1;
    // len must be above 10, or the unsigned subtraction would wrap; LoadData refuses less than 11
    // bytes. The limit also keeps the 9-byte comparison inside the data.
    const std::size_t end = std::min<std::size_t>(len - 10, 1000);
    for (std::size_t i = 0; i < end; ++i) {
        if (std::memcmp(data + i, kKey, keyLen) != 0)
            continue;
        std::size_t p = i + keyLen;
        while (p < len && data[p] == ' ')
            ++p;
        double v = 3.4;
        if (p < len) {
            // The data may lack a NUL, which sscanf needs, so up to 63 bytes are copied and closed
            // with one. If they hold no number, v keeps 3.4, the same value as for a text without
            // the line.
            char num[64];
            const std::size_t n = std::min(len - p, sizeof num - 1);
            std::memcpy(num, data + p, n);
            num[n] = 0;
            std::sscanf(num, "%lg", &v);
        }
        return v;
    }
    return 3.4;
}

// Reads a whole entry of the declared size and checks it ended there with a good CRC.
unsigned ReadWholeEntry(HZIP zip, int n, std::uint64_t size, char* dest)
{
    std::size_t got = 0;
    if (size > 0) {
        const unsigned r = ZipReadEntry(zip, n, dest, static_cast<std::size_t>(size), &got);
        // A read that fills the buffer reports zrMore even when nothing is left, so zrOk here
        // means the entry ended too early.
        if (r != zrMore)
            return r == zrOk ? zrCorrupt : r;
        if (got != size)
            return zrCorrupt;
    }
    // One further read has to find the end, which also brings out the reader's final verdict. For
    // a declared size of 0 this is the only read, and dest is not touched.
    char more;
    const unsigned r = ZipReadEntry(zip, n, &more, 1, &got);
    return r == zrMore ? zrCorrupt : r; // more bytes than declared cannot happen; be safe
}

bool LoadPackage(std::unique_ptr<TBody>& fig, const char* data, std::size_t len, char* err)
{
    // Everything goes into a new figure, so a failure at a later part leaves the caller's fig as
    // it was.
    auto fresh = std::make_unique<TBody>();
    const TZipOpen zip(data, len);
    if (zip.Opened() != zrOk) {
        SetErr(err, "The stick file is not a readable package (zip error 0x%X)", zip.Opened());
        return false;
    }

    ZipEntry info;
    // Asked for entry -1, the reader gives the number of entries in index.
    ZipEntryInfo(zip, -1, &info);
    const int count = info.index;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        ZipEntry ze;
        if (const unsigned r = ZipEntryInfo(zip, i, &ze); r != zrOk) {
            SetErr(err, "The stick file is not a readable package (zip error 0x%X)", r);
            return false;
        }
        const std::string lower = AsciiLower(ze.name);
        const std::size_t ext = ExtensionAt(ze.name);
        const bool isMain = lower == "mainstick.txt";
        // ext was found in the original name but serves for the lower-case one too, since
        // AsciiLower keeps the length.
        const bool isBmp = ext != std::string::npos && lower.compare(ext, std::string::npos, ".bmp") == 0;
        if (lower == "styles.txt")
            continue;
        if (!isMain && !isBmp) {
            SetErr(err, "Unrecognised part %s in the stick file", ze.name.c_str());
            return false;
        }
        // Declared sizes are checked before memory is taken for the part, both singly and as a
        // running sum, so many small parts can't pass the package limit together.
        total += ze.uncSize;
        if (ze.uncSize > kMaxPartSize || total > kMaxPackageSize) {
            SetErr(err, "Part %s of the stick file is too large", ze.name.c_str());
            return false;
        }
        if (isMain) {
            // One byte more than the entry, left 0, ends the text for the reader.
            std::vector<char> text(static_cast<std::size_t>(ze.uncSize) + 1, '\0');
            if (const unsigned r = ReadWholeEntry(zip, i, ze.uncSize, text.data()); r != zrOk) {
                SetErr(err, "Part %s of the stick file is damaged (zip error 0x%X)", ze.name.c_str(), r);
                return false;
            }
            if (!fresh->LoadFromText(text.data(), err))
                return false;
        } else {
            TBmp bmp;
            // The name loses its extension but keeps its case and any folder: "art/Hat.BMP"
            // becomes "art/Hat". MatchBitmaps compares without case later.
            bmp.name = ze.name.substr(0, ext);
            bmp.bits.resize(static_cast<std::size_t>(ze.uncSize));
            bmp.nbits = bmp.bits.size();
            if (const unsigned r
                = ReadWholeEntry(zip, i, ze.uncSize, reinterpret_cast<char*>(bmp.bits.data()));
                r != zrOk) {
                SetErr(err, "Part %s of the stick file is damaged (zip error 0x%X)", ze.name.c_str(), r);
                return false;
            }
            if (!bmp.BuildBitmaps()) {
                SetErr(err, "Part %s of the stick file is not a whole uncompressed bitmap", ze.name.c_str());
                return false;
            }
            // The file bytes have done their work once the bitmaps are built; clear alone would
            // keep the memory, so shrink_to_fit asks for its return.
            bmp.bits.clear();
            bmp.bits.shrink_to_fit();
            bmp.nbits = 0;
            fresh->bmps.push_back(std::move(bmp));
        }
    }
    fig = std::move(fresh);
    // Done after the loop because parts may come in any order, and shapes can be matched only when
    // the text and all bitmaps are in.
    fig->MatchBitmaps();
    SetErr(err, "success!");
    return true;
}

// terminated: data[len] is a NUL the text may end at, so a plain text needs no copy.
bool LoadData(std::unique_ptr<TBody>& fig, const char* data, std::size_t len, bool terminated, char* err)
{
    err[0] = 0;
    // Too short to be a figure; refused without a message. The later steps rely on this minimum
    // length.
    if (!data || len < 11)
        return false;
    static const unsigned char kZipSig[4] = {0x50, 0x4B, 0x03, 0x04};
    if (std::memcmp(data, "nlim", 4) == 0) {
        const double version = PlainTextVersion(data, len);
        // A plain text of a newer format is not ours to read, and it is no package either.
        if (version > 3.6) {
            SetErr(err, "The stick file needs a newer program (version %g)", version);
            return false;
        }
        // A figure made here stays with the caller even if reading the text then fails.
        if (!fig)
            fig = std::make_unique<TBody>();
        // The reader needs the text to end in a NUL; copy only when it does not.
        if (terminated || std::memchr(data, 0, len))
            return fig->LoadFromText(data, err);
        const std::string text(data, len);
        return fig->LoadFromText(text.c_str(), err);
    }
    if (std::memcmp(data, kZipSig, 4) != 0)
        return false;
    return LoadPackage(fig, data, len, err);
}

} // namespace

bool LoadFigureData(std::unique_ptr<TBody>& fig, const char* data, std::size_t len, char* err)
{
    return LoadData(fig, data, len, false, err);
}

// Reads the whole file, up to kMaxFigureFile, and reports its own reason for a file that can't be
// opened, is too large or is empty. Other failures are left to LoadData.
bool LoadFigureFile(std::unique_ptr<TBody>& fig, const std::string& path, char* err)
{
    std::vector<char> data;
    switch (ReadWholeFile(path, kMaxFigureFile, data)) {
        case rrCannotOpen:
            SetErr(err, "Unable to open file %s", path.c_str());
            return false;
        case rrTooLarge:
            SetErr(err, "File is too large %s", path.c_str());
            return false;
        case rrOk:
            break;
    }
    if (data.empty()) {
        SetErr(err, "File is empty %s", path.c_str());
        return false;
    }
    // The added NUL lets plain text be read without a copy; it is not counted in the length passed
    // on.
    data.push_back('\0');
    return LoadData(fig, data.data(), data.size() - 1, true, err);
}

} // namespace body
