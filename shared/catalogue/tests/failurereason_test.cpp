// The one table of Turkish failure sentences that both programs show.
#include "catalogue/failurereason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <stdexcept>

#include "jet/error.h"

using catalogue::ErrorCode;
using catalogue::failureReason;
using catalogue::FailureSubject;

namespace {

const ErrorCode kCodes[] = {
    ErrorCode::NotFound,        ErrorCode::Corrupt,         ErrorCode::Unsupported,
    ErrorCode::InvalidArgument, ErrorCode::ReadOnly,        ErrorCode::Locked,
    ErrorCode::IOError,         ErrorCode::NoCurrentRecord, ErrorCode::Conflict,
    ErrorCode::Replaced,        ErrorCode::IndexNotKept,    ErrorCode::DuplicateKey,
    ErrorCode::ValueRequired,   ErrorCode::Referenced,      ErrorCode::NoParentRecord,
    ErrorCode::RuleNotKept,     ErrorCode::Unfinished,      ErrorCode::JournalBlocked,
    ErrorCode::FileFull};
const FailureSubject kSubjects[] = {FailureSubject::IssueDatabase, FailureSubject::Record,
                                    FailureSubject::DeleteFile, FailureSubject::Folder};

}  // namespace

// Every code, with or without a system reason and for every subject, gives one sentence;
// distinct codes give distinct sentences for an issue database.
TEST(FailureReason, EveryCodeHasItsOwnSentence) {
    std::set<std::string> seen;
    for (ErrorCode code : kCodes) {
        for (FailureSubject subject : kSubjects) {
            for (int err : {0, EAGAIN, EINVAL}) {  // reasons without a sentence of their own
                const std::string s = failureReason(code, err, subject);
                EXPECT_FALSE(s.empty());
                EXPECT_EQ(s.back(), '.') << s;
                EXPECT_EQ(s, failureReason(code, 0, subject));
            }
        }
        seen.insert(failureReason(code, 0));
    }
    EXPECT_EQ(seen.size(), std::size(kCodes));
    EXPECT_FALSE(failureReason(std::nullopt, 0).empty());
}

// A broken rule's sentence names the table or field it is about, and reads whole without it.
TEST(FailureReason, RulesNameWhatTheyAreAbout) {
    for (ErrorCode code : {ErrorCode::ValueRequired, ErrorCode::Referenced,
                           ErrorCode::NoParentRecord, ErrorCode::RuleNotKept}) {
        const std::string named = failureReason(code, 0, FailureSubject::Record, "yorumlar");
        EXPECT_NE(named.find("'yorumlar'"), std::string::npos) << named;
        const std::string plain = failureReason(code, 0, FailureSubject::Record);
        EXPECT_EQ(plain.find('\''), std::string::npos) << plain;
        EXPECT_EQ(plain.back(), '.');
    }
    // The subject travels with the engine's error through the record model.
    const catalogue::FailureFacts facts =
        catalogue::failureFacts(jet::Error(jet::ErrorCode::Referenced, "detail").about("yorumlar"));
    EXPECT_EQ(facts.code, ErrorCode::Referenced);
    EXPECT_EQ(facts.about, "yorumlar");
}

// The operating system's reason, where it names one, is the sentence, whatever the code.
TEST(FailureReason, TheSystemsReasonComesFirst) {
    const int reasons[] = {EACCES, ENOENT, EROFS, ENOSPC, EBUSY, ENAMETOOLONG, EIO};
    std::set<std::string> seen;
    for (int err : reasons) {
        const std::string s = catalogue::systemReason(err);
        ASSERT_FALSE(s.empty()) << err;
        seen.insert(s);
        for (ErrorCode code : {ErrorCode::IOError, ErrorCode::ReadOnly})
            EXPECT_EQ(failureReason(code, err), s);
        EXPECT_EQ(failureReason(std::nullopt, err), s);
    }
    EXPECT_EQ(seen.size(), std::size(reasons));
    EXPECT_EQ(catalogue::systemReason(EPERM), catalogue::systemReason(EACCES));
    EXPECT_TRUE(catalogue::systemReason(0).empty());
}

// Where the subject changes what a code means, the sentence says so.
TEST(FailureReason, TheSubjectTellsAGoneRecordFromAGoneFileAndAnOpenFile) {
    EXPECT_NE(failureReason(ErrorCode::NotFound, 0, FailureSubject::Record),
              failureReason(ErrorCode::NotFound, 0, FailureSubject::IssueDatabase));
    EXPECT_NE(failureReason(ErrorCode::Locked, 0, FailureSubject::DeleteFile),
              failureReason(ErrorCode::Locked, 0, FailureSubject::IssueDatabase));
    EXPECT_NE(failureReason(ErrorCode::IndexNotKept, 0), failureReason(ErrorCode::Unsupported, 0));
    // A folder that takes no file is named as a folder, not as a file.
    for (int err : {EROFS, EACCES, EPERM, 0}) {
        const std::string folder = failureReason(ErrorCode::ReadOnly, err, FailureSubject::Folder);
        EXPECT_NE(folder, failureReason(ErrorCode::ReadOnly, err)) << err;
        EXPECT_NE(folder.find("lasör"), std::string::npos) << folder;
    }
    EXPECT_EQ(failureReason(ErrorCode::IOError, ENOSPC, FailureSubject::Folder),
              catalogue::systemReason(ENOSPC));
}

TEST(FailureReason, FactsOfACaughtError) {
    const catalogue::Error error(ErrorCode::IOError, "cannot write x.mdb: No space left on device",
                                 ENOSPC);
    const auto facts = catalogue::failureFacts(error);
    EXPECT_EQ(facts.code, ErrorCode::IOError);
    EXPECT_EQ(facts.systemError, ENOSPC);
    EXPECT_EQ(facts.detail, "cannot write x.mdb: No space left on device");
    // An error of the engine beneath gives the same facts, its code by the same name.
    const jet::Error engine(jet::ErrorCode::IOError, "cannot write x.mdb: No space left on device",
                            ENOSPC);
    const auto engineFacts = catalogue::failureFacts(engine);
    EXPECT_EQ(engineFacts.code, ErrorCode::IOError);
    EXPECT_EQ(engineFacts.systemError, ENOSPC);
    EXPECT_EQ(engineFacts.detail, facts.detail);
    const auto other = catalogue::failureFacts(std::runtime_error("boom"));
    EXPECT_FALSE(other.code);
    EXPECT_EQ(other.detail, "boom");
}

// The record model's codes are the engine's, one for one: each engine code leaves the record
// model under its own name, and the error's text is the engine's.
TEST(FailureReason, EveryEngineCodeKeepsItsName) {
    for (int i = 0; i < int(std::size(kCodes)); ++i) {
        const jet::Error engine(jet::ErrorCode(i), "detail", EIO);
        const auto facts = catalogue::failureFacts(engine);
        ASSERT_TRUE(facts.code);
        EXPECT_EQ(catalogue::errorCodeName(*facts.code), jet::errorCodeName(engine.code()));
        EXPECT_EQ(std::string(catalogue::Error(*facts.code, "detail").what()), engine.what());
    }
}
