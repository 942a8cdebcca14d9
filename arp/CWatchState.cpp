/*
 * Saves the tracker's stations to a file and restores them: a marker line naming the format, then
 * one JSON object per station with address, family, interface name, MAC, first and last seen,
 * gateway flag and any previous MAC with its times. Read accepts the file only as a whole: every
 * line is parsed before any reaches the tracker, and a bad line moves the file aside. Stations
 * whose interface exists are restored to the tracker, oldest first; the others are kept aside and
 * written back by Write, which replaces the file atomically. Times are UTC text with milliseconds,
 * made by TimeText and checked by ParseTime.
 */
#include "arp/CWatchState.h"

#include "platform/AddressText.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/SocketApi.h"
#include "oui/OuiKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

using json = nlohmann::json;
using Clock = CChangeTracker::Clock;

namespace {

// Compared as parsed JSON, not as bytes, so spacing or key order in the file's first line does not
// matter.
const char kMarker[] = R"({"format":"quorvane-state","version":1})";

bool ParseMac(const std::string& text, CChangeTracker::Mac& mac)
{
    const auto bytes = qv::ParseMacText(text);
    // Any length other than six bytes is refused.
    if (!bytes || bytes->size() != 6)
        return false;
    std::copy(bytes->begin(), bytes->end(), mac.begin());
    return true;
}

// Interface names are bytes: any that are not plain ASCII, and the
// backslash, are written as \xHH so that JSON holds them and reads them back.
std::string EscapeName(const std::string& name)
{
    std::string text;
    for (unsigned char c : name) {
        // Bytes from '!' to '~' are kept except the backslash; a space becomes \x20 and a
        // backslash \x5C, so every backslash in the text starts an escape.
        if (c > 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

std::string UnescapeName(const std::string& text)
{
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs a backslash, an 'x' and two hex digits; any other backslash is copied as it is.
        // Example: "eth\x20" gives "eth" followed by a space.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            name += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            name += text[i];
        }
    }
    return name;
}

// One station's object; false when it is not one of ours. link is the
// interface's name, empty when the object names none.
bool ParseLine(const std::string& line, qv::IpAddress& addr, CChangeTracker::History& history, bool& gateway,
               std::string& link)
{
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
    // here.
    const json object = json::parse(line, nullptr, false);
    if (!object.is_object())
        return false;
    const auto text = [&](const char* key, std::string& value) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string())
            return false;
        value = it->get<std::string>();
        return true;
    };
    std::string ip, family, mac, first, last;
    // The required fields are checked in order and the first missing or wrong one fails the line;
    // family must agree with the parsed address, so an IPv4 address marked inet6 is refused.
    if (!text("ip", ip) || !text("family", family) || !qv::IpAddress::Parse(ip, addr) ||
        family != (addr.IsV6() ? "inet6" : "inet") || !text("mac", mac) || !ParseMac(mac, history.mac) ||
        !text("first_seen", first) || !CWatchState::ParseTime(first, history.since) ||
        !text("last_seen", last) || !CWatchState::ParseTime(last, history.lastSeen))
        return false;
    link.clear();
    // The interface is optional; without it link stays empty and Read keeps the station aside.
    if (text("interface", link))
        link = UnescapeName(link);
    const auto gw = object.find("gateway");
    // A missing or non-boolean gateway reads as false.
    gateway = gw != object.end() && gw->is_boolean() && gw->get<bool>();
    // Once previous_mac is present, all three previous fields are required; a partial set fails
    // the whole line.
    if (object.contains("previous_mac")) {
        std::string previous, previousFirst, previousLast;
        if (!text("previous_mac", previous) || !ParseMac(previous, history.previous) ||
            !text("previous_first_seen", previousFirst) ||
            !CWatchState::ParseTime(previousFirst, history.previousSince) ||
            !text("previous_last_seen", previousLast) ||
            !CWatchState::ParseTime(previousLast, history.previousLastSeen))
            return false;
        history.hasPrevious = true;
    }
    return true;
}

} // namespace

std::string CWatchState::TimeText(Clock::time_point when)
{
    using namespace std::chrono;
    // Truncated to milliseconds, then split at midnight: 1500 ms into a day gives
    // "T00:00:01.500Z".
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
    const hh_mm_ss time(ms - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

bool CWatchState::ParseTime(const std::string& text, Clock::time_point& when)
{
    // Digits only where digits go: scanf would take signs and spaces.
    static const char shape[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    // The text must be exactly 24 characters, the length of the shape.
    if (text.size() != sizeof shape - 1)
        return false;
    // Each 'd' must be a digit and every other character must match the shape exactly.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
            return false;
    const auto number = [&](std::size_t at, std::size_t digits) {
        return std::stoi(text.substr(at, digits));
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2), millis = number(20, 3);
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() catches months and days out of range, such as day 31 in a 30-day month; a second
    // of 60 is let through and rolls into the next minute.
    if (year < 1970 || year > 2200 || !date.ok() || hour > 23 || minute > 59 || second > 60)
        return false;
    when = Clock::time_point(sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) +
                             seconds(second) + milliseconds(millis));
    return true;
}

CWatchState::Load CWatchState::Read(CChangeTracker& tracker, std::string& problem, std::string* keptAs) const
{
    std::string text;
    // Only a file that was read goes on; a missing one is Missing, and a non-regular, oversized or
    // unreadable one is Refused with problem set by the reader.
    switch (qv::ReadBoundedFile(m_strPath, kMaxBytes, text, problem)) {
    case qv::ReadFile::Read:
        break;
    case qv::ReadFile::Missing:
        return Load::Missing;
    case qv::ReadFile::NotRegular:
    case qv::ReadFile::TooLarge:
    case qv::ReadFile::Failed:
        return Load::Refused;
    }
    std::size_t at = 0;
    const auto nextLine = [&](std::string& line) {
        if (at >= text.size())
            return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // At most kMaxLine + 1 bytes are copied, enough to tell that a line is too long without
        // keeping it all. After the last newline at moves past the end, so a trailing newline
        // yields no extra empty line.
        line.assign(text, at, std::min(end - at, kMaxLine + 1));
        at = end + 1;
        return true;
    };
    std::string line;
    // A discarded parse compares unequal to nothing, so it is asked for first.
    const json first = nextLine(line) && line.size() <= kMaxLine ? json::parse(line, nullptr, false) : json();
    // An empty file gives a null JSON value, which is not the marker, so it reads as Foreign.
    if (first.is_discarded() || first != json::parse(kMarker)) {
        problem = "its first line is not " + std::string(kMarker);
        return Load::Foreign;
    }
    struct Restored
    {
        qv::IpAddress addr;
        CChangeTracker::History history;
        bool gateway;
        std::string link;
    };
    std::vector<Restored> entries;
    for (std::size_t number = 2; nextLine(line); ++number) {
        if (line.empty())
            continue;
        Restored entry{};
        if (line.size() > kMaxLine ||
            !ParseLine(line, entry.addr, entry.history, entry.gateway, entry.link)) {
            problem = "line " + std::to_string(number) +
                      (line.size() > kMaxLine ? " is longer than " + std::to_string(kMaxLine) + " bytes"
                                              : " does not parse");
            std::string reason;
            // The damaged file is moved aside with a .bad suffix and its new path reported through
            // keptAs; the tracker has not been touched yet, so it stays as it was.
            const std::string aside = qv::MoveAside(m_strPath, ".bad", reason);
            if (aside.empty()) {
                problem += ", and it cannot be kept aside: " + reason;
                return Load::Refused;
            }
            if (keptAs)
                *keptAs = aside;
            return Load::Damaged;
        }
        entries.push_back(std::move(entry));
    }
    // Least recently seen first, so a bound keeps the newest; a time after
    // now is not believed and goes first.
    const Clock::time_point now = Clock::now();
    // A lastSeen later than now sorts as the clock's epoch, so it goes first with the oldest.
    const auto order = [&](const Restored& r) {
        return r.history.lastSeen > now ? Clock::time_point() : r.history.lastSeen;
    };
    // stable_sort keeps the file's order among equal times.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Restored& a, const Restored& b) { return order(a) < order(b); });
    for (Restored& entry : entries) {
        // if_nametoindex returns 0 for an unknown name, so stations whose interface is gone, or
        // was never named, are kept aside for Write rather than restored.
        const unsigned ifindex = entry.link.empty() ? 0 : ::if_nametoindex(entry.link.c_str());
        if (ifindex == 0) {
            tracker.KeepAside({entry.addr, std::move(entry.link), entry.history, entry.gateway});
            continue;
        }
        // The index is found again on each load, since the file holds the interface's name, not
        // its number.
        entry.history.ifindex = static_cast<int>(ifindex);
        tracker.Restore(entry.addr, entry.history, entry.gateway);
    }
    return Load::Loaded;
}

bool CWatchState::Write(const CChangeTracker& tracker, std::string& reason) const
{
    std::string text = std::string(kMarker) + "\n";
    // Reserves about 320 bytes a station so the string is not grown many times.
    text.reserve(tracker.Size() * 320);
    // One lookup an interface, not one a station.
    std::map<int, std::string> interfaces;
    const auto line = [&](const qv::IpAddress& addr, const CChangeTracker::History& history,
                          const std::string& link, bool gateway) {
        // ordered_json keeps keys in insertion order, so every line lists its fields in the same
        // order.
        nlohmann::ordered_json object;
        object["ip"] = addr.Text();
        object["family"] = addr.IsV6() ? "inet6" : "inet";
        if (!link.empty())
            object["interface"] = EscapeName(link);
        object["mac"] = qv::MakeMacText(history.mac.data());
        object["first_seen"] = TimeText(history.since);
        object["last_seen"] = TimeText(history.lastSeen);
        // gateway is always written and the previous fields only when hasPrevious, matching what
        // ParseLine demands.
        object["gateway"] = gateway;
        if (history.hasPrevious) {
            object["previous_mac"] = qv::MakeMacText(history.previous.data());
            object["previous_first_seen"] = TimeText(history.previousSince);
            object["previous_last_seen"] = TimeText(history.previousLastSeen);
        }
        text += object.dump() + "\n";
    };
    tracker.ForEach([&](const CChangeTracker::Station& station, const CChangeTracker::History& history) {
        // Each interface index is named once and cached in interfaces.
        auto known = interfaces.find(station.ifindex);
        if (known == interfaces.end())
            known =
                interfaces
                    .emplace(station.ifindex, qv::InterfaceName(static_cast<std::uint32_t>(station.ifindex)))
                    .first;
        line(station.addr, history, known->second, tracker.WasGateway(station));
    });
    // Stations kept aside by Read are written back with their saved names, so they survive until
    // their interface returns.
    for (const CChangeTracker::KeptAside& kept : tracker.KeptAsideStations())
        line(kept.addr, kept.history, kept.interfaceName, kept.gateway);
    // The whole text is written in one atomic replace of the file; reason carries any failure.
    return qv::WriteFileAtomically(m_strPath, text, reason);
}
