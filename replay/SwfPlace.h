// SwfPlace: what a PlaceObject, PlaceObject2 or PlaceObject3 tag puts where — depth, character,
// instance name — read past the transform fields that come before the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SwfPlace {
    bool bHasClipActions = false;  // event handlers follow: the clip decides for itself
    bool bMove = false;            // changes what is at the depth (with a character: replaces it)
    bool bHasCharacter = false;
    uint16_t depth = 0;
    uint16_t character = 0;
    std::string name;  // the instance name scripts address it by

    // Reads a tag of code (4, 26 or 70) with length bytes; false when it is damaged.
    bool Read(uint16_t code, const uint8_t* tag, size_t length);
};
