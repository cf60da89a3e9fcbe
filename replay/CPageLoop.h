// CPageLoop: whether an exported page shows the same picture again and again, so that its
// frames can be rendered once and replayed.
//
// The page must be what the kit writes around a repeating movie: no script (beyond the fixed
// handler that turns off the context menu), no links, nothing that animates by itself (an
// animated picture, CSS animations, marquees, embedded frames or media), and every file it
// names must sit in its own folder. The files it names are kept: they and the page's bytes are
// what a stored loop depends on.
#pragma once

#include "CMovieLoop.h"

#include <cstdint>
#include <string>
#include <vector>

class CPageLoop {
public:
    enum class Verdict {
        kRepeats,      // the page repeats every Frames() frames
        kUnreadable,   // the page or a file it names cannot be read
        kScript,       // a script, an event handler or a javascript: address
        kLink,         // a link
        kAnimated,     // an animated picture or something else that moves by itself
        kOutside,      // a file outside the page's folder, or an address
        kMovie,        // the movie does not repeat (MovieLoop() says why)
        kManyMovies,   // more than one movie
    };

    // Checks the page file at path and what it names.
    void Check(const std::string& pagePath);
    // The same for page bytes whose files lie in folder.
    void CheckText(const std::string& page, const std::string& folder);

    Verdict GetVerdict() const { return m_verdict; }
    bool Repeats() const { return m_verdict == Verdict::kRepeats; }
    // One line saying why the page does not repeat (or "repeats").
    std::string Reason() const;
    // The loop length and rate: the movie's, or one frame at one frame a second without a movie.
    uint32_t Frames() const { return m_nFrames; }
    // The movie's frames played once before the loop; a loop of one frame is a still.
    uint32_t Intro() const { return m_nIntro; }
    bool IsStill() const { return Repeats() && m_nFrames == 1; }
    double FrameRate() const { return m_frameRate; }
    const CMovieLoop& MovieLoop() const { return m_movie; }
    // The page's bytes and the paths of the files it names (movie first when there is one).
    const std::string& PageText() const { return m_strPage; }
    const std::vector<std::string>& NamedFiles() const { return m_files; }

    // Whether the picture file at path holds more than one image (GIF, PNG with an animation
    // chunk, animated WebP). A file that cannot be read is not animated; the caller finds out.
    static bool IsAnimatedPicture(const std::string& path);

private:
    bool FindForbidden(const std::string& lower);
    bool CollectFiles(const std::string& lower, const std::string& folder);

    Verdict m_verdict = Verdict::kUnreadable;
    CMovieLoop m_movie;
    uint32_t m_nFrames = 0;
    uint32_t m_nIntro = 0;
    double m_frameRate = 0;
    std::string m_strPage;
    std::vector<std::string> m_files;
};
