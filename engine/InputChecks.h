// InputChecks: what a person hands to a project, checked before it is taken — movies, pictures, lengths.
//
// The loaders of CProject take any bytes, so that projects that already hold odd values still
// load. The programs ask here first, when a person chooses a file or types a length, and refuse
// with the reason these functions give.
#pragma once

#include <string>

namespace InputChecks {

// Empty when the file begins like a Flash movie (FWS, CWS or ZWS); else why it is refused.
// A file that cannot be read gives an empty answer: the loader then says why.
std::string MovieProblem(const std::string& path);

// Empty when the file begins like a GIF, JPEG, PNG or BMP picture; else why it is refused.
std::string PictureProblem(const std::string& path);

// Empty when text is a CSS length the page can use for a custom position: a number, with an
// optional sign, decimals and one of the units px, %, em, rem, ex, ch, pt, pc, cm, mm, in, vw,
// vh, vmin or vmax (a bare number counts as pixels); else why it is refused.
std::string LengthProblem(const std::string& text);

}  // namespace InputChecks
