#pragma once

#include "arp/CChangeTracker.h"

#include <string>

// The watch's memory between runs: a JSON Lines file whose first line is
// {"format":"quorvane-state","version":1}, then one object per address
// with its interface, its last two MACs with when each was first and last
// seen, and whether it is or was a gateway.
class CWatchState
{
public:
    enum class Load {
        Loaded,  // read into the tracker
        Missing, // no file yet: start afresh
        Foreign, // not ours: to be left alone
        Refused, // not a regular file, too large, unreadable, or damaged and not movable aside
        Damaged  // ours, but broken further on: kept aside as FILE.bad
    };

    // Bounds on what is read: a few KiB a line, and the file as the
    // tracker's bound of stations needs it.
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    explicit CWatchState(std::string path) : m_strPath(std::move(path)) {}

    // Reads the file into tracker; a station whose interface is not there
    // now is kept aside in it. Damaged renames it to FILE.bad (FILE.bad.2
    // and on when that is taken; the name in keptAs) and restores nothing.
    // problem says what was wrong, for a message.
    Load Read(CChangeTracker& tracker, std::string& problem, std::string* keptAs = nullptr) const;

    // Replaces the file with what tracker holds, as a save must: nothing
    // half written is ever seen. False with reason on failure.
    bool Write(const CChangeTracker& tracker, std::string& reason) const;

    const std::string& Path() const { return m_strPath; }

    // RFC 3339 in UTC with milliseconds: "2026-12-09T17:10:00.123Z"; read
    // back only in that form, years 1970 to 2200.
    static std::string TimeText(CChangeTracker::Clock::time_point when);
    static bool ParseTime(const std::string& text, CChangeTracker::Clock::time_point& when);

private:
    std::string m_strPath;
};
