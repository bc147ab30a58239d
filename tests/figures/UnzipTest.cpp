/*
 * Runs the zip reader over archives that MakeZip builds in memory, and compares result codes and
 * contents with what went in. The usual path is to open the bytes, ask ZipEntryInfo about an
 * entry, then pull its data through ReadAll, which repeats ZipReadEntry until the code is no
 * longer zrMore. Later tests damage, shorten or cut copies of a good archive, using the offsets
 * MakeZip reports. They pin down which of the three steps must refuse, so a check moved from one
 * step to another shows up as a failure.
 */
#include "figures/Unzip.h"

#include "tests/figures/TestFiles.h"

#include <doctest.h>

#include <string>

using namespace body;
using figtest::MakeZip;
using figtest::Put16;
using figtest::Put32;

namespace {

const std::string kText = "nlimbs=1\nroot=0\nlimb(0)=root(0) ang(0,0) length(0) freq(4,0)\n";

// Numbered lines repeat after 97, so the text compresses well. The loop may overshoot n, and the
// resize trims it to exactly n bytes.
std::string Repeated(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; s.size() < n; ++i)
        s += "line " + std::to_string(i % 97) + "\n";
    s.resize(n);
    return s;
}

// Reads entry n whole, in chunks of the given size; gives the last result code.
unsigned ReadAll(HZIP h, int n, std::string& out, std::size_t chunk)
{
    out.clear();
    std::string buf(chunk, '\0');
    for (;;) {
        std::size_t got = 0;
        const unsigned r = ZipReadEntry(h, n, buf.data(), buf.size(), &got);
        // Appended before the code is looked at, so bytes delivered along with the final or a
        // failing code are kept.
        out.append(buf.data(), got);
        if (r != zrMore)
            return r;
        // zrMore without any bytes would keep this loop going forever, so the test stops here
        // instead.
        REQUIRE(got > 0);
    }
}

} // namespace

TEST_CASE("stored and deflated entries read back, whole or in pieces")
{
    const std::string big = Repeated(100000); // several 16 KiB input chunks when deflated
    // The empty entry is deflated on purpose: its stream still has a few bytes although its
    // uncompressed size is 0.
    const auto zip
        = MakeZip({{"mainstick.txt", kText, false}, {"pics/Big.bmp", big, true}, {"empty", "", true}});
    TZipOpen z(zip.bytes.data(), zip.bytes.size());
    REQUIRE(z.Opened() == zrOk);

    ZipEntry ze;
    // Index -1 asks about the archive as a whole: index then holds the number of entries and name
    // is empty.
    REQUIRE(ZipEntryInfo(z.Get(), -1, &ze) == zrOk);
    CHECK(ze.index == 3);
    CHECK(ze.name.empty());
    REQUIRE(ZipEntryInfo(z.Get(), 1, &ze) == zrOk);
    CHECK(ze.index == 1);
    CHECK(ze.name == "pics/Big.bmp");
    CHECK(ze.uncSize == big.size());
    CHECK(ze.compSize < big.size());

    std::string out;
    // 7777 does not divide 100000: twelve full chunks cover 93324 bytes and leave 6676, so the end
    // falls inside a chunk.
    CHECK(ReadAll(z.Get(), 1, out, 7777) == zrOk);
    CHECK(out == big);
    CHECK(ReadAll(z.Get(), 0, out, big.size()) == zrOk); // going back to an earlier entry
    CHECK(out == kText);
    CHECK(ReadAll(z.Get(), 2, out, 16) == zrOk);
    CHECK(out.empty());

    // A read of exactly the entry's size produces it all; the next call ends the entry.
    std::string exact(big.size(), '\0');
    std::size_t got = 0;
    // Entry 1 was already read to its end above, and entries 0 and 2 since then, so this read must
    // start over from the first byte.
    CHECK(ZipReadEntry(z.Get(), 1, exact.data(), exact.size(), &got) == zrMore);
    CHECK(got == big.size());
    CHECK(exact == big);
    char more;
    CHECK(ZipReadEntry(z.Get(), 1, &more, 1, &got) == zrOk);
    CHECK(got == 0);
}

TEST_CASE("an archive behind a self-extracting stub opens")
{
    // The offsets in the archive do not count the stub, so the reader has to work out the shift of
    // 5000 before it can find any header.
    const auto zip
        = MakeZip({{"a.bmp", "abc", false}, {"mainstick.txt", kText, true}}, std::string(5000, 'M'));
    TZipOpen z(zip.bytes.data(), zip.bytes.size());
    REQUIRE(z.Opened() == zrOk);
    std::string out;
    CHECK(ReadAll(z.Get(), 1, out, 64) == zrOk);
    CHECK(out == kText);
}

TEST_CASE("handles and entry numbers are checked")
{
    // With one entry, 0 is the only valid entry number. The special -1 works for ZipEntryInfo but
    // not for ZipReadEntry.
    const auto zip = MakeZip({{"a", "x", false}});
    TZipOpen z(zip.bytes.data(), zip.bytes.size());
    REQUIRE(z.Opened() == zrOk);
    ZipEntry ze;
    char buf[4];
    CHECK(ZipEntryInfo(nullptr, 0, &ze) == zrArgs);
    CHECK(ZipEntryInfo(z.Get(), 1, &ze) == zrArgs);
    CHECK(ZipEntryInfo(z.Get(), -2, &ze) == zrArgs);
    CHECK(ZipReadEntry(z.Get(), -1, buf, 4) == zrArgs);
    CHECK(ZipReadEntry(z.Get(), 1, buf, 4) == zrArgs);
    CHECK(ZipClose(nullptr) == zrArgs);
    TZipHandle empty; // a handle without an archive
    CHECK(ZipEntryInfo(&empty, 0, &ze) == zrArgs);
    CHECK(ZipReadEntry(&empty, 0, buf, 4) == zrArgs);
    HZIP h = nullptr;
    // The signature of an end record alone, without the rest of its 22 bytes, is not enough, and
    // the handle must stay null.
    CHECK(ZipOpen("PK\5\6", 4, &h) == zrCorrupt);
    CHECK(h == nullptr);
}

TEST_CASE("damaged archives are refused where the damage is found")
{
    const std::string data = Repeated(3000);
    const auto good = MakeZip({{"a.bmp", data, true}, {"b.bmp", data, false}});
    // Every tampering below overwrites bytes without changing the length, so offsets taken from
    // the good archive hold for each damaged copy.
    const std::size_t l0 = good.local[0], c0 = good.central[0], c1 = good.central[1], e = good.end;
    struct TCase {
        const char* what;
        std::function<void(std::string&)> tamper;
        unsigned open, info, read; // expected results; reading is of entry 0
    };
    // When open is expected to fail, the zeros for info and read are never looked at. A read value
    // of zrMore is a marker, not an expected code: entry 0 must read well and entry 1 must be
    // refused.
    const TCase cases[] = {
        {"end record on another disk", [&](std::string& b) { Put16(b, e + 4, 1); }, zrCorrupt, 0, 0},
        {"directory on another disk", [&](std::string& b) { Put16(b, e + 6, 1); }, zrCorrupt, 0, 0},
        {"entry counts differ", [&](std::string& b) { Put16(b, e + 8, 1); }, zrCorrupt, 0, 0},
        {"directory past the end record", [&](std::string& b) { Put32(b, e + 12, 0x10000); }, zrCorrupt, 0,
            0},
        {"no end record", [&](std::string& b) { b[e] = 'X'; }, zrCorrupt, 0, 0},
        {"bad central signature", [&](std::string& b) { b[c0] = 'X'; }, zrOk, zrCorrupt, zrCorrupt},
        {"bad local signature", [&](std::string& b) { b[l0] = 'X'; }, zrOk, zrCorrupt, zrCorrupt},
        {"local method differs", [&](std::string& b) { Put16(b, l0 + 8, 0); }, zrOk, zrCorrupt, zrCorrupt},
        {"unknown method",
            [&](std::string& b) {
                // Both headers get the same method, so they agree and the refusal must come from
                // the method itself. It lies at +8 in the local header and +10 in the central one.
                Put16(b, l0 + 8, 12);
                Put16(b, c0 + 10, 12);
            },
            zrOk, zrCorrupt, zrCorrupt},
        {"local CRC differs", [&](std::string& b) { Put32(b, l0 + 14, 1); }, zrOk, zrCorrupt, zrCorrupt},
        {"local size differs", [&](std::string& b) { Put32(b, l0 + 22, 1); }, zrOk, zrCorrupt, zrCorrupt},
        {"local name length differs", [&](std::string& b) { Put16(b, l0 + 26, 4); }, zrOk, zrCorrupt,
            zrCorrupt},
        {"local header offset outside", [&](std::string& b) { Put32(b, c0 + 42, 0xFFFFFF00); }, zrOk,
            zrCorrupt, zrCorrupt},
        {"compressed size past the directory",
            [&](std::string& b) {
                // Again both headers agree; 0x100000 is about a million bytes, far more than this
                // archive of a few thousand holds.
                Put32(b, c0 + 20, 0x100000);
                Put32(b, l0 + 18, 0x100000);
            },
            zrOk, zrCorrupt, zrCorrupt},
        {"deflated size beyond any ratio",
            [&](std::string& b) {
                // Deflate gives at most about 1032 bytes for each input byte. This stream is
                // shorter than 3000 bytes, so it could never reach 0x7FFFFFFF, and the claim is
                // refused before any reading.
                Put32(b, c0 + 24, 0x7FFFFFFF);
                Put32(b, l0 + 22, 0x7FFFFFFF);
            },
            zrOk, zrCorrupt, zrCorrupt},
        {"central name runs past the directory", [&](std::string& b) { Put16(b, c1 + 28, 300); }, zrOk, zrOk,
            zrMore},
        {"CRC of both headers wrong",
            [&](std::string& b) {
                // Two equal wrong values pass the comparison of headers, so the error can only
                // show once the data has been read and its CRC worked out.
                Put32(b, c0 + 16, 1);
                Put32(b, l0 + 14, 1);
            },
            zrOk, zrOk, zrCorrupt},
        {"sizes left to the data descriptor",
            [&](std::string& b) {
                // Flag value 8 means that CRC and sizes follow the data. The local fields may then
                // be zero, and the reader has to rely on the central header, which still holds the
                // true values.
                Put16(b, c0 + 8, 8);
                Put32(b, l0 + 14, 0);
                Put32(b, l0 + 18, 0);
                Put32(b, l0 + 22, 0);
            },
            zrOk, zrOk, zrOk},
        {"deflate stream damaged",
            [&](std::string& b) {
                // 30 is the local header size and 5 the length of "a.bmp", so these are the first
                // two bytes of the stream. The low three bits of 0xFF announce a final block of
                // type 3, which deflate reserves, so inflating fails at once.
                b[l0 + 30 + 5] = '\xFF';
                b[l0 + 31 + 5] = '\xFF';
            },
            zrOk, zrOk, zrFlate},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        // A fresh copy for each case, so that damage does not pile up from one case to the next.
        std::string bytes = good.bytes;
        c.tamper(bytes);
        TZipOpen z(bytes.data(), bytes.size());
        CHECK(z.Opened() == c.open);
        if (z.Opened() != zrOk)
            continue;
        ZipEntry ze;
        CHECK(ZipEntryInfo(z.Get(), 0, &ze) == c.info);
        std::string out;
        const unsigned r = ReadAll(z.Get(), 0, out, 1000);
        if (c.read == zrMore) {
            CHECK(r == zrOk);
            CHECK(ZipEntryInfo(z.Get(), 1, &ze) == zrCorrupt); // the damage is in entry 1
        } else {
            // Contents are compared only after a successful read; a refused entry may already have
            // delivered some bytes.
            CHECK(r == c.read);
            if (r == zrOk)
                CHECK(out == data);
        }
    }
}

TEST_CASE("names of 260 characters or more are refused")
{
    // 259 is the longest name accepted and 260 the first refused. The four characters of ".bmp"
    // are part of the length, so 259 means 255 times 'n' plus the extension.
    for (std::size_t len : {259u, 260u, 1000u}) {
        CAPTURE(len);
        const auto zip = MakeZip({{std::string(len - 4, 'n') + ".bmp", "x", false}});
        TZipOpen z(zip.bytes.data(), zip.bytes.size());
        REQUIRE(z.Opened() == zrOk);
        ZipEntry ze;
        CHECK(ZipEntryInfo(z.Get(), 0, &ze) == (len <= 259 ? zrOk : zrCorrupt));
    }
}

TEST_CASE("every truncation of an archive fails without reading outside it")
{
    const auto zip = MakeZip({{"mainstick.txt", kText, true}, {"x.bmp", Repeated(500), false}});
    // The end record is the last thing in the file, so even a cut of one byte leaves it incomplete
    // and opening must fail. The full length is left out because it would open.
    for (std::size_t n = 1; n < zip.bytes.size(); ++n) {
        // a copy of exactly n bytes, so the sanitizer sees any read past them
        std::vector<char> cut(zip.bytes.begin(), zip.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        HZIP h = nullptr;
        const unsigned r = ZipOpen(cut.data(), cut.size(), &h);
        CHECK(r == zrCorrupt);
        // Called whatever the result was: for a handle that is still null, ZipClose only returns
        // zrArgs.
        ZipClose(h);
    }
}

TEST_CASE("archives with bytes cut out of them read back only whole entries")
{
    const std::string second = Repeated(500);
    const auto zip = MakeZip({{"mainstick.txt", kText, true}, {"x.bmp", second, false}});
    // The cuts start in the first local header, in the tail of the first entry's data, in the tail
    // of the second's, and at the second directory record. The longest, 39 bytes, reaches from the
    // first data tail through the next header and name, but at the last place stays within the 51
    // bytes of that record.
    for (std::size_t at : {std::size_t{0}, zip.local[1] - 3, zip.central[0] - 2, zip.central[1]}) {
        for (std::size_t n = 1; n < 40; ++n) {
            std::string bytes = zip.bytes;
            bytes.erase(at, n);
            std::vector<char> cut(bytes.begin(), bytes.end());
            TZipOpen z(cut.data(), cut.size());
            if (z.Opened() != zrOk)
                continue;
            ZipEntry ze;
            // After this, index holds the number of entries, which bounds the loop below.
            ZipEntryInfo(z.Get(), -1, &ze);
            for (int i = 0; i < ze.index; ++i) {
                std::string out;
                // Any failure is acceptable here. What must not happen is zrOk with shortened or
                // mixed contents; either original text passes, whatever the entry number.
                if (ReadAll(z.Get(), i, out, 100) == zrOk)
                    CHECK((out == kText || out == second));
            }
        }
    }
}
