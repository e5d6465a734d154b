#pragma once
// Sound lengths: the decoder's measure of one play of a sound file, and the
// table of them the data build writes beside the sounds (audio/sound-lengths.txt)
// so that a sound's first start needs no decoder. The data tool and the audio
// module share this code, so the table holds exactly what a probe would say.
//
// The table is text: the line "sound lengths 1", then one line a file,
//   NAME <tab> SIZE <tab> MODIFIED-SECONDS <tab> MODIFIED-NANOSECONDS <tab> LENGTH-NANOSECONDS
// NAME relative to the table's folder. A file whose size or modification time
// differs from its line was changed since, and is measured again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soundlengths {

constexpr const char* kTableName = "sound-lengths.txt";
// Larger tables are not read: the title has about a thousand sounds, each
// line under 100 bytes.
constexpr std::size_t kMostTableBytes = 4 * 1024 * 1024;

struct Entry {
    std::string name;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t lengthNs = 0;
};

// The length of one play in nanoseconds; false, and why, when the file is
// missing or is no sound the decoder reads.
bool Probe(const std::string& path, std::int64_t& lengthNs, std::string& why);

// An entry whose name is a view into the table's bytes.
struct EntryView {
    std::string_view name;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t lengthNs = 0;
};

std::string TableText(const std::vector<Entry>& entries);
// The entries of a table's bytes; false, and why (with the line), when any
// line is malformed or claims a length its file's size cannot hold at the
// most compact rate the decoder reads: a damaged table is not believed in
// part.
bool ParseTable(const std::string& bytes, std::vector<Entry>& entries, std::string& why);
// The same, each name a view into `bytes`, which must outlive the entries:
// the platform reads the table at every start, and a copy of every name cost
// as much as the rest of the reading.
bool ParseTableViews(std::string_view bytes, std::vector<EntryView>& entries, std::string& why);

} // namespace soundlengths
