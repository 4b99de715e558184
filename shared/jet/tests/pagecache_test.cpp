// The page cache one open keeps from one change to the next: whatever another writer did to
// the file in between is seen, and no change is made from pages it has replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "jet/dao.h"
#include "jet/env.h"
#include "jet/pagefile.h"
#include "jet/pagememo.h"
#include "jet/tests/support/writetest.h"
#include "jet/transaction.h"
#include "testsupport/child.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using writetest::addRow;
using writetest::makeIssue;
using writetest::names;

// Adds one record named args[1] to the issue args[0], as another program of ours would.
TEST_CHILD(cacheAdder) {
    addRow(text::utf8Path(args.at(0)), text::utf8ToUtf16(args.at(1)));
    return 0;
}

// A platform layer that hides the file's times, as a file system whose clock ticks too
// coarsely to tell two writes apart would: only the size and page 0 then tell of a change.
struct TimesHidden : jet::EnvWrapper {
    int info(Handle h, Info& out) override {
        const int err = target().info(h, out);
        out.modified = out.changed = 0;
        return err;
    }
};

// A change made as a program without this engine's change mark makes it: `name` added
// through a copy of the file, whose pages are then written over the file's in place, page 0
// (where the mark is) and the size left as they were.
void addLikeAnotherProgram(const fs::path& path, const std::u16string& name) {
    const fs::path copy = fs::path(path).replace_extension(".copy.mdb");
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    addRow(copy, name);
    const auto before = testsupport::readFile(path);
    const auto after = testsupport::readFile(copy);
    ASSERT_EQ(after.size(), before.size()) << "the added record took a new page";
    const std::size_t page = jet::format::kPageSize;
    int written = 0;
    for (std::uint32_t p = 1; p < before.size() / page; ++p) {
        if (std::equal(before.begin() + p * page, before.begin() + (p + 1) * page,
                       after.begin() + p * page))
            continue;
        writetest::patchPage(path, p, 0,
                             {after.begin() + p * page, after.begin() + (p + 1) * page});
        ++written;
    }
    ASSERT_GT(written, 0);
    // The copy's mark moved with its change; the file's did not.
    ASSERT_NE(writetest::readPage(copy, 0), writetest::readPage(path, 0));
}

enum class Other { AnotherProcess, AnotherOpen, AnotherProgram };

struct Case {
    const char* what;
    Other other;
    bool timesHidden;
};

TEST(KeptCache, AChangeByAnotherWriterBetweenTwoChangesIsSeen) {
    const Case cases[] = {
        {"another process of ours", Other::AnotherProcess, false},
        {"another process of ours, file times hidden", Other::AnotherProcess, true},
        {"another open in this process", Other::AnotherOpen, false},
        {"another open in this process, file times hidden", Other::AnotherOpen, true},
        {"a program without the change mark", Other::AnotherProgram, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path path = dir / "a.mdb";
        makeIssue(path, 5);
        TimesHidden hidden;
        jet::Env& env = c.timesHidden ? static_cast<jet::Env&>(hidden) : jet::Env::platform();
        {
            jet::dao::Database db(path, env);
            auto rs = db.OpenRecordset(u"tbldata");
            auto add = [&](const std::u16string& name) {
                rs->AddNew();
                rs->Fields(u"progad").setValue(name);
                rs->Fields(u"aciklama").setValue(u"x");
                rs->Update();
            };
            add(u"first");  // fills the cache with the pages the next add changes
            switch (c.other) {
                case Other::AnotherProcess: {
                    testsupport::ChildProcess child("cacheAdder", {text::pathText(path), "other"});
                    ASSERT_TRUE(child.wait().ok());
                    break;
                }
                case Other::AnotherOpen:
                    addRow(path, u"other", u"x", env);
                    break;
                case Other::AnotherProgram:
                    // Its write lies a clock tick or more after ours, as a program started
                    // after the editor's save does.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    addLikeAnotherProgram(path, u"other");
                    break;
            }
            add(u"second");
        }
        std::vector<std::u16string> now = names(path);
        std::sort(now.begin(), now.end());
        for (const char16_t* name : {u"first", u"other", u"second"})
            EXPECT_TRUE(std::binary_search(now.begin(), now.end(), name))
                << text::utf16ToUtf8(name) << " is missing";
        EXPECT_EQ(now.size(), 8u);
        EXPECT_TRUE(writetest::checksClean(path));
    }
}

// What a reader keeps of pages is made again when a page it read, itself or through what it
// kept of other pages, is not the buffer it was made from: a change in progress holds its own
// copy, or the cache was dropped. Otherwise it is kept, from one change to the next.
TEST(KeptCache, WhatIsMadeOfPagesIsMadeAgainOnlyWhenOneOfThemChanges) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 5);
    jet::PageFile file(path, jet::PageFile::Mode::ReadWrite, jet::Env::platform());
    const std::size_t at = 100;
    int innerMade = 0, outerMade = 0;
    auto inner = [&] {
        return jet::keptOverPages<int>(file, 1, [&] {
            ++innerMade;
            return int(file.page(2)[at]);
        });
    };
    auto outer = [&] {
        return jet::keptOverPages<int>(file, 2, [&] {
            ++outerMade;
            return *inner() * 256 + file.page(3)[at];
        });
    };
    auto now = [&] { return int(file.page(2)[at]) * 256 + file.page(3)[at]; };
    auto made = [&] { return std::pair(innerMade, outerMade); };
    EXPECT_EQ(*outer(), now());
    EXPECT_EQ(made(), std::pair(1, 1));
    EXPECT_EQ(*outer(), now());
    EXPECT_EQ(made(), std::pair(1, 1)) << "made again with nothing changed";
    for (std::uint32_t page : {2u, 3u}) {
        SCOPED_TRACE("page " + std::to_string(page) + " changed");
        jet::Transaction tx(file);
        outer();
        const auto before = made();
        tx.modify(page)[at] ^= 0x5A;
        EXPECT_EQ(*outer(), now());
        EXPECT_EQ(made().first, before.first + (page == 2 ? 1 : 0));
        EXPECT_EQ(made().second, before.second + 1);
    }
    // The changes were dropped: what is kept is of the file as it is.
    EXPECT_EQ(*outer(), now());
    EXPECT_EQ(now(),
              int(writetest::readPage(path, 2)[at]) * 256 + writetest::readPage(path, 3)[at]);
}

}  // namespace
