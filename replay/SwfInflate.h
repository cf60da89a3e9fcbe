// SwfInflate: expanding the zlib stream of a compressed (CWS) Flash movie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Expands the zlib stream of size bytes at data into out, which must come to exactly
// expectedSize bytes (the length the movie's header declares, less its eight bytes).
// False when the stream is damaged, ends early or expands to another size.
bool SwfInflate(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out);
