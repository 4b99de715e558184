#include "jet/transaction.h"

#include <cstring>

#include "jet/error.h"

namespace jet {

Transaction::Transaction(PageFile& file)
    : file_(file), lock_(file.fd(), FileLock::Mode::Exclusive, file.name()) {
    if (file.mode() != PageFile::Mode::ReadWrite) fail(ErrorCode::ReadOnly, file.name() + " cannot be written");
    rollBackJournal(file_);
    file_.refresh();
    originalPages_ = file_.pageCount();
    pageCount_ = originalPages_;
}

Transaction::~Transaction() {
    if (!committed_) file_.refresh();  // drop whatever a failed commit left in the cache
}

const std::uint8_t* Transaction::read(std::uint32_t page) {
    auto it = pages_.find(page);
    if (it != pages_.end()) return it->second->data();
    if (page >= originalPages_)
        fail(ErrorCode::Corrupt, file_.name() + ": page " + std::to_string(page) + " lies past the end of the file");
    return file_.page(page).get();
}

std::uint8_t* Transaction::modify(std::uint32_t page) {
    auto it = pages_.find(page);
    if (it != pages_.end()) return it->second->data();
    auto image = std::make_unique<PageImage>();
    std::memcpy(image->data(), read(page), format::kPageSize);
    std::uint8_t* data = image->data();
    pages_.emplace(page, std::move(image));
    return data;
}

std::uint32_t Transaction::append() {
    if (pageCount_ >= format::kMaxPages) fail(ErrorCode::InvalidArgument, file_.name() + " has reached the 2 GB limit of Jet files");
    std::uint32_t page = pageCount_++;
    pages_.emplace(page, std::make_unique<PageImage>());
    return page;
}

void Transaction::commit() {
    if (committed_) return;
    if (pages_.empty()) {
        committed_ = true;
        return;
    }
    std::map<std::uint32_t, PageImage> originals;
    for (const auto& [number, image] : pages_) {
        if (number >= originalPages_) continue;
        PageRef old = file_.page(number);
        PageImage copy;
        std::memcpy(copy.data(), old.get(), format::kPageSize);
        originals.emplace(number, copy);
    }
    writeJournal(file_.path(), originalPages_, originals);
    try {
        std::size_t n = 0;
        for (const auto& [number, image] : pages_) {
            file_.writePage(number, image->data());
            if (++n == (pages_.size() + 1) / 2) syncPoint("pages-half");
        }
        syncPoint("pages-written");
        file_.sync();
        syncPoint("pages-synced");
        removeJournal(file_.path());
    } catch (...) {
        // Put the file back as it was, from the journal just written.
        try {
            file_.refresh();
            rollBackJournal(file_);
        } catch (...) {
        }
        throw;
    }
    committed_ = true;
    pages_.clear();
}

}  // namespace jet
