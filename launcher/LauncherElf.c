/* LauncherElf: DT_NEEDED names of an ELF object, through bounds-checked copies of its headers. */
#include "LauncherElf.h"

#include <elf.h>
#include <string.h>

/* Copies len bytes at offset into out; 0 when they are not all inside the image. */
static int ReadAt(const unsigned char* image, size_t size, Elf64_Off offset, void* out, size_t len)
{
    if (offset > size || len > size - offset)
        return 0;
    memcpy(out, image + offset, len);
    return 1;
}

/* The file offset of a virtual address, through the PT_LOAD segment that holds it. */
static int FileOffset(const unsigned char* image, size_t size, const Elf64_Ehdr* header,
                      Elf64_Addr address, Elf64_Off* offset)
{
    for (Elf64_Half i = 0; i < header->e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(image, size, header->e_phoff + (Elf64_Off)i * header->e_phentsize, &segment, sizeof segment))
            return 0;
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address - segment.p_vaddr < segment.p_filesz) {
            *offset = segment.p_offset + (address - segment.p_vaddr);
            return 1;
        }
    }
    return 0;
}

size_t LauncherElfNeeded(const unsigned char* image, size_t size, const char** names, size_t max)
{
    Elf64_Ehdr header;
    if (!ReadAt(image, size, 0, &header, sizeof header) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize < sizeof(Elf64_Phdr))
        return 0;

    Elf64_Phdr dynamic = {0};
    for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(image, size, header.e_phoff + (Elf64_Off)i * header.e_phentsize, &segment, sizeof segment))
            return 0;
        if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (dynamic.p_type != PT_DYNAMIC)
        return 0;

    /* First pass: the string table; second pass: the needed names in it. */
    Elf64_Off strings = 0;
    int haveStrings = 0;
    const size_t entries = dynamic.p_filesz / sizeof(Elf64_Dyn);
    for (size_t i = 0; i < entries; ++i) {
        Elf64_Dyn entry;
        if (!ReadAt(image, size, dynamic.p_offset + i * sizeof entry, &entry, sizeof entry) || entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_STRTAB)
            haveStrings = FileOffset(image, size, &header, entry.d_un.d_ptr, &strings);
    }
    if (!haveStrings)
        return 0;

    size_t count = 0;
    for (size_t i = 0; i < entries && count < max; ++i) {
        Elf64_Dyn entry;
        if (!ReadAt(image, size, dynamic.p_offset + i * sizeof entry, &entry, sizeof entry) || entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag != DT_NEEDED || strings + entry.d_un.d_val >= size)
            continue;
        const char* name = (const char*)image + strings + entry.d_un.d_val;
        if (memchr(name, '\0', size - (strings + entry.d_un.d_val)))
            names[count++] = name;
    }
    return count;
}
