#include "cdmodel/cdmodel.h"

#include <gtest/gtest.h>

namespace {

using cdmodel::DiscRead;
using cdmodel::Drive;
using cdmodel::DriveSettings;
using cdmodel::kSectorBytes;

// Round numbers, so that each expected time can be worked out by hand: a seek costs 0.1 s,
// a megabyte (10^6 bytes) 1 s, and the drive reads through gaps of up to 10,000 bytes.
DriveSettings roundSettings() {
    DriveSettings s;
    s.seekSeconds = 0.1;
    s.bytesPerSecond = 1e6;
    s.readAheadBytes = 10'000;
    return s;
}

TEST(DiscLayout, DirectoryFirstThenEveryFileWholeInTheOrderOfItsPath) {
    const cdmodel::Disc disc({{"b.mdb", 5000, 0}, {"a.exe", 1, 0}, {"platforms/q.dll", 2048, 0}});
    ASSERT_EQ(disc.files().size(), 3u);
    EXPECT_EQ(disc.files()[0].path, "a.exe");
    EXPECT_EQ(disc.files()[1].path, "b.mdb");
    EXPECT_EQ(disc.files()[2].path, "platforms/q.dll");
    EXPECT_EQ(disc.directoryBytes(), kSectorBytes);  // three short records fit one sector
    EXPECT_EQ(disc.files()[0].start, kSectorBytes);
    EXPECT_EQ(disc.files()[1].start, 2 * kSectorBytes);  // a.exe takes one whole sector
    EXPECT_EQ(disc.files()[2].start, 5 * kSectorBytes);  // b.mdb takes three
    EXPECT_EQ(disc.totalBytes(), 6 * kSectorBytes);
    ASSERT_NE(disc.find("b.mdb"), nullptr);
    EXPECT_EQ(disc.find("b.mdb")->start, 2 * kSectorBytes);
    EXPECT_EQ(disc.find("c.mdb"), nullptr);
}

TEST(Drive, ChargesSeeksReadThroughAndTheBuffer) {
    Drive drive(roundSettings());
    // The first read seeks.
    EXPECT_DOUBLE_EQ(drive.read({1'000'000, 100'000}), 0.1 + 0.1);
    // Inside what was just read: free.
    EXPECT_DOUBLE_EQ(drive.read({1'050'000, 10'000}), 0);
    // Straight on from the head: its bytes only.
    EXPECT_DOUBLE_EQ(drive.read({1'100'000, 50'000}), 0.05);
    // A forward gap within the read-ahead: the gap's bytes and the read's, no seek.
    EXPECT_DOUBLE_EQ(drive.read({1'160'000, 20'000}), 0.03);
    // A forward gap past the read-ahead: a seek.
    EXPECT_DOUBLE_EQ(drive.read({1'300'000, 1'000}), 0.1 + 0.001);
    // Backwards, before what was just read: a seek.
    EXPECT_DOUBLE_EQ(drive.read({0, 1'000}), 0.1 + 0.001);
    EXPECT_EQ(drive.seeks(), 3);
    EXPECT_EQ(drive.bytesTransferred(), 100'000u + 50'000 + 30'000 + 1'000 + 1'000);
}

TEST(SectorCache, WhatWasReadOnceIsNotAskedOfTheDriveAgain) {
    Drive drive(roundSettings());
    cdmodel::SectorCache cache(100 * kSectorBytes);
    const double first = cache.read(drive, {10 * kSectorBytes + 5, 100});
    EXPECT_DOUBLE_EQ(first, 0.1 + kSectorBytes / 1e6);  // rounded out to its sector
    drive.read({80 * kSectorBytes, 1});                 // the head moves far away
    EXPECT_DOUBLE_EQ(cache.read(drive, {10 * kSectorBytes, kSectorBytes}), 0);
    // Half kept, half new: only the new sector is read.
    EXPECT_DOUBLE_EQ(cache.read(drive, {10 * kSectorBytes, 2 * kSectorBytes}),
                     0.1 + kSectorBytes / 1e6);
}

TEST(LeastTime, TakesTheNeededBytesInTheDiscsOrder) {
    const DriveSettings s = roundSettings();
    // Two reads out of order and one inside another: one seek and the bytes from the first
    // needed byte to the last, the 8,192-byte gap read through.
    const std::vector<DiscRead> reads = {{18 * kSectorBytes, kSectorBytes},
                                         {10 * kSectorBytes, 4 * kSectorBytes},
                                         {11 * kSectorBytes, 10}};
    const double expected = 0.1 + (18 - 10 + 1) * kSectorBytes / 1e6;
    EXPECT_DOUBLE_EQ(cdmodel::leastTime(reads, s), expected);
    Drive asGiven(s);
    double charged = 0;
    for (const DiscRead& r : reads) charged += asGiven.read(r);
    EXPECT_GT(charged, expected);  // the backward read seeks
    // From a head just before the first needed byte: no seek at all.
    EXPECT_DOUBLE_EQ(cdmodel::leastTime(reads, s, 9 * kSectorBytes),
                     expected - 0.1 + kSectorBytes / 1e6);
}

}  // namespace
