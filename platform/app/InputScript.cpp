/*
 * Turns lines that begin with a frame number into a list of events sorted by frame, then plays
 * them back as the frames come round. Load reads a file and hands its text to Parse, which stores
 * nothing until every line has passed its checks. Apply walks the stored list with the cursor
 * m_next, posting touches and button words to the platform and returning the events it passed. A
 * new Parse puts the cursor back at the first event.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/PlatformHost.h"
#include "devices/HalvexTypes.h"

namespace platform {

namespace {

struct ButtonName {
    const char* name;
    U32 bit;
};

const ButtonName kButtons[] = {
    {"up", Corvane::Halvex::kButtonUp},
    {"down", Corvane::Halvex::kButtonDown},
    {"right", Corvane::Halvex::kButtonRight},
    {"left", Corvane::Halvex::kButtonLeft},
    {"a", Corvane::Halvex::kButtonA},
    {"b", Corvane::Halvex::kButtonB},
    {"l", Corvane::Halvex::kButtonLeftShoulder},
    {"r", Corvane::Halvex::kButtonRightShoulder},
    {"home", Corvane::Halvex::kButtonHome},
    {"hint", Corvane::Halvex::kButtonHint},
    {"extra", Corvane::Halvex::kButtonExtra},
};

// Accepts text only when the whole of it is a number within lo to hi: "12x" fails because strtol
// stops at the x. On failure out keeps its old value.
bool parseLong(const std::string& text, long lo, long hi, long& out, int base = 10)
{
    if (text.empty()) return false;
    // strtol reports overflow only through errno and does not clear it on success, so an older
    // error would otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Hex words may set any bits up to 0xFFFF, while names reach only the bits in kButtons. After a
// false return out may hold the names read so far, so the caller must drop it.
bool parseButtons(const std::string& text, U32& out)
{
    if (text == "none") {
        out = 0;
        return true;
    }
    long v = 0;
    if (text.rfind("0x", 0) == 0) {
        if (!parseLong(text.substr(2), 0, 0xFFFF, v, 16)) return false;
        out = U32(v);
        return true;
    }
    out = 0;
    std::size_t start = 0;
    // The test is <= so that a trailing '+' is refused: for "a+" start becomes 2, the size, and
    // the empty name found there matches no button.
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        auto it =
            std::find_if(std::begin(kButtons), std::end(kButtons), [&](const ButtonName& b) { return name == b.name; });
        if (it == std::end(kButtons)) return false;
        out |= it->bit;
        start = end + 1;
    }
    return true;
}

} // namespace

bool InputScript::Parse(const std::string& text, const std::string& name, std::string& error)
{
    // The old script goes before anything is read, so a failed parse leaves an empty one for which
    // Done is true.
    m_events.clear();
    m_next = 0;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::vector<Event> events;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::size_t hash = raw.find('#');
        // A comment is cut before the words are split, so a line holding only a comment has no
        // words and is skipped, yet still counts in lineNo.
        if (hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty()) continue;
        Event e;
        e.line = lineNo;
        long n = 0;
        if (!parseLong(w[0], 1, LONG_MAX, n)) return fail("expected a frame number from 1, found \"" + w[0] + "\"");
        e.frame = U64(n);
        if (w.size() < 2) return fail("expected an action after the frame number");
        const std::string& action = w[1];
        // How many words the line may have, frame and action included; the actions that take
        // arguments raise it.
        std::size_t want = 2;
        if (action == "down" || action == "move") {
            e.kind = action == "down" ? Kind::Down : Kind::Move;
            want = 4;
            long x = 0, y = 0;
            if (w.size() < 4 || !parseLong(w[2], -32768, 32767, x) || !parseLong(w[3], -32768, 32767, y))
                return fail(action + " needs two coordinates from -32768 to 32767");
            e.x = int(x);
            e.y = int(y);
        } else if (action == "up") {
            e.kind = Kind::Up;
        } else if (action == "buttons") {
            e.kind = Kind::Buttons;
            want = 3;
            if (w.size() < 3 || !parseButtons(w[2], e.buttons))
                return fail("buttons needs none, a hex word or names joined by '+' (up down left right a b l r home "
                            "hint extra)");
        } else if (action == "suspend") {
            e.kind = Kind::Suspend;
        } else if (action == "resume") {
            e.kind = Kind::Resume;
        } else if (action == "quit") {
            e.kind = Kind::Quit;
        } else {
            return fail("unknown action \"" + action + "\"");
        }
        // For "10 up 5" want is 2 and the line has three words, so w[2], the "5", is named in the
        // error.
        if (w.size() > want) return fail("unexpected \"" + w[want] + "\" after " + action);
        events.push_back(e);
    }
    // Lines may stand in any order of frame, but Apply stops at the first later one and so needs
    // them sorted. The sort must be stable: a down and an up on the same frame have to keep their
    // order in the text.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    m_events = std::move(events);
    return true;
}

bool InputScript::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ":0: cannot open the input script";
        m_events.clear();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::vector<InputScript::Event> InputScript::Apply(U64 frame)
{
    std::vector<Event> out;
    // Taking every frame up to the one given lets a caller skip some: with events at 3, 5 and 5, a
    // first call with 5 returns all three, and a second call with 5 returns none.
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const Event& e = m_events[m_next++];
        switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
            m_lastX = e.x;
            m_lastY = e.y;
            PostTouch(true, e.x, e.y);
            break;
        // An up line has no coordinates, so the release is posted where the last down or move was.
        case Kind::Up: PostTouch(false, m_lastX, m_lastY); break;
        case Kind::Buttons: SetButtons(e.buttons); break;
        default: break;
        }
        out.push_back(e);
    }
    return out;
}

} // namespace platform
