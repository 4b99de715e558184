// Inside the record model: where it meets the engine. Every public call that reaches the
// engine runs its body through engineCall, so that an engine failure leaves the record
// model as a catalogue::Error with the same code, detail and operating-system reason.
#pragma once

#include <string>
#include <vector>

#include "catalogue/error.h"
#include "jet/dao.h"
#include "jet/error.h"

namespace catalogue {

ErrorCode fromEngine(jet::ErrorCode code);
Error fromEngine(const jet::Error& e);

template <typename F>
decltype(auto) engineCall(F&& body) {
    try {
        return body();
    } catch (const jet::Error& e) {
        throw fromEngine(e);
    }
}

// Reads every progad of a row set the way every listing does: record count, last, first,
// count again, then one row at a time. NULL names read as empty text. The names, one after
// another in the same order, go into `names`, with their lengths in `lengths`: one text for
// the whole row set, so that nothing is allocated per record. Both are cleared first.
void readNamesInto(jet::dao::Recordset& rs, std::u16string& names,
                   std::vector<std::size_t>& lengths);
std::vector<std::u16string> readNames(jet::dao::Recordset& rs);

}  // namespace catalogue
