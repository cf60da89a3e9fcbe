// SwfInflate: expanding the zlib stream of a compressed Flash movie, through zlib.
#include "SwfInflate.h"

#include <zlib.h>

#include <limits>

// Inflates the whole stream in one call into a buffer of expectedSize, and succeeds only if
// exactly that many bytes come out; on failure out is left empty.
bool SwfInflate(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out)
{
    out.clear();
    if (size > std::numeric_limits<uInt>::max() || expectedSize > std::numeric_limits<uInt>::max())
        return false;
    try {
        out.resize(expectedSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(expectedSize);
    const int result = inflate(&stream, Z_FINISH);
    // A full buffer also counts when zlib has not reached the stream's end, since all the expected
    // bytes are there.
    const bool bOk = (result == Z_STREAM_END || (result == Z_BUF_ERROR && stream.avail_out == 0)) &&
                     stream.total_out == expectedSize;
    inflateEnd(&stream);
    if (!bOk)
        out.clear();
    return bOk;
}
