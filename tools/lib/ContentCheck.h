#pragma once

// The content check: the names the title asks the data for (data/content/
// names.txt), which of them the built data lacks, and which of those may not
// be missing. A string is named TABLE:ID (the table's id in every English).
//
// A names line is "KIND AREA REACH PATTERN". A pattern expands every brace
// group: {A-Z}, {a-z}, a numeric range {0-29}, or alternatives {one,two}
// (several groups give every combination); {=N} repeats the value the N-th
// group took. Reach M and M1 is the main road.
// The allow-list names areas ("area NAME") and names or patterns ("name
// PATTERN") still allowed to be missing; a missing main-road name outside it
// is a failure. Bad lines throw SourceError with the file and line.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace writer {

struct ContentName {
    std::string kind; // sprite, file, sound or string (TABLE:ID)
    std::string area;
    std::string reach;
    std::string name;
    int line = 0;
};

std::vector<std::string> expandNamePattern(const std::string& pattern, const std::string& file, int line);

// Every name of a names list, patterns expanded, in the order written.
std::vector<ContentName> readContentNames(const std::string& text, const std::string& file);

struct ContentAllowList {
    std::set<std::string> areas;
    std::set<std::string> names;
};

ContentAllowList readContentAllowList(const std::string& text, const std::string& file);

bool isMainRoad(const std::string& reach);

struct ContentReport {
    struct Area {
        int total = 0;
        int missing = 0;
    };
    std::vector<ContentName> missing;  // every name the data lacks
    std::vector<ContentName> failures; // of those, the ones not allowed to be missing
    std::map<std::string, Area> areas;
    // Allow-list areas with nothing missing any more: their line can go.
    std::vector<std::string> completeAllowedAreas;
};

ContentReport checkContent(const std::vector<ContentName>& names, const ContentAllowList& allowed,
                           const std::function<bool(const ContentName&)>& present);

} // namespace writer
