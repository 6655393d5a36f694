// Rows of a table block stored through a symbol table (basic and OLTP table
// compression, docs/format/compression.md): telling such a block, reading its
// symbol table and expanding each row into the columns a plain row holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafile/byte_reader.h"
#include "rows/block_rows.h"
#include "rows/row_walker.h"

namespace kestrel {

// Whether the data header at dataHeader flags the block as compressed. False
// when the flag byte lies outside the block.
bool IsCompressedBlock(const ByteView& block, std::size_t dataHeader);

// Walks the rows of a compressed block into the context's sink, as the table
// walker does for a plain block. A block whose symbol table cannot be read, or
// that uses archive (columnar) compression, gives no rows and is counted in
// the report; a row that cannot be expanded is left out and counted. Never
// reads outside the block.
void WalkCompressedBlock(const WalkContext& context, const ByteView& block, const BlockPlace& place,
                         std::size_t dataHeader, std::int32_t objectNo, std::int32_t tableIndex);

}  // namespace kestrel
