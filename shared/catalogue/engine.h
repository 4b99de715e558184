// Inside the record model: where it meets the engine. The engine's errors are the record
// model's own (one error type, base/error.h), so that they pass through unchanged.
#pragma once

#include <string>
#include <vector>

#include "jet/dao.h"

namespace catalogue {

// Reads every progad of a row set the way every listing does: record count, last, first,
// count again, then one row at a time. NULL names read as empty text. The names, one after
// another in the same order, go into `names`, with their lengths in `lengths`: one text for
// the whole row set, so that nothing is allocated per record. Both are cleared first.
void readNamesInto(jet::dao::Recordset& rs, std::u16string& names,
                   std::vector<std::size_t>& lengths);
std::vector<std::u16string> readNames(jet::dao::Recordset& rs);

}  // namespace catalogue
