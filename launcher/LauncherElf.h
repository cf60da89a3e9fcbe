/* LauncherElf: the libraries a 64-bit ELF shared object names as needed, read from its bytes. */
#ifndef GLOW_LAUNCHER_ELF_H
#define GLOW_LAUNCHER_ELF_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stores up to max pointers to the DT_NEEDED names (NUL-terminated, inside image) in names and
 * returns how many there are; 0 when the image is not a well-formed 64-bit ELF object. */
size_t LauncherElfNeeded(const unsigned char* image, size_t size, const char** names, size_t max);

#ifdef __cplusplus
}
#endif

#endif
