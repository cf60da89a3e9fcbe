// Fuzz target: any bytes as a stored loop. The header's size and checksum are set to match the
// bytes first (else nearly every input stops at the checksum); whatever opens must then draw its
// key picture and every frame inside the picture.
#include "CLoopReader.h"
#include "LoopFormat.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void PutU64(std::vector<uint8_t>& file, size_t at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        file[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= LoopFormat::kHeaderSize) {
        PutU64(file, LoopFormat::kFileSizeOffset, file.size());
        PutU64(file, LoopFormat::kChecksumOffset,
               LoopFormat::Fnv1a(file.data() + LoopFormat::kHeaderSize, file.size() - LoopFormat::kHeaderSize));
    }
    CLoopReader reader;
    if (!reader.Load(std::move(file)))
        return 0;
    // Pictures up to 4 megapixels keep the run's memory bounded; the checks above hold for all.
    const uint64_t pixels = uint64_t(reader.Width()) * reader.Height();
    if (pixels > (uint64_t(1) << 22))
        return 0;
    std::vector<uint32_t> picture(static_cast<size_t>(pixels));
    if (!reader.DrawKey(picture.data(), reader.Width()))
        return 0;
    std::vector<CLoopReader::Rect> changed;
    for (uint32_t frame = 0; frame < reader.Frames(); ++frame)
        reader.DrawFrame(frame, picture.data(), reader.Width(), &changed);
    return 0;
}
