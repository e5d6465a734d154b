#include "dslib/data/JsonPool.h"

#include "dslib/core/BlockCache.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>

namespace dslib {
namespace Json {

namespace {

struct JsonBlocks {
    static constexpr std::size_t granule = JsonPool::granule, sizeClasses = JsonPool::sizeClasses;
    static constexpr std::size_t maxCachedBytes = JsonPool::maxCachedBytes;
    // A tree is read into runs of blocks of a few sizes.
    static constexpr bool prefetchNext = true;
    static void threadEnding() noexcept {}
};

// The arena a reader is filling on this thread, if any.
constinit thread_local JsonArena* t_arena = nullptr;

void* takeMemory(std::size_t bytes)
{
    void* memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    return memory;
}

} // namespace

void* JsonPool::allocate(std::size_t bytes)
{
    if (JsonArena* arena = t_arena) return arena->allocate(bytes);
    return BlockCache<JsonBlocks>::allocate(bytes);
}

void JsonPool::release(void* block, std::size_t bytes) noexcept
{
    // (Rule 1 of JsonArena: a block freed now might be the arena's.)
    assert(!t_arena && "a block freed while a reader fills an arena");
    BlockCache<JsonBlocks>::release(block, bytes);
}

JsonPool::ArenaScope::ArenaScope(JsonArena* arena) noexcept : m_outer(t_arena)
{
    assert(!t_arena && "a reader fills one arena at a time");
    t_arena = arena;
}

JsonPool::ArenaScope::~ArenaScope()
{
    t_arena = m_outer;
}

JsonArena* JsonArena::create(std::size_t textBytes, std::size_t firstBlockBytes)
{
    // A layout's tree takes about as many bytes as its text; a short text
    // gets a short first run, a long one starts with a whole run.
    const std::size_t first = (firstBlockBytes + alignment - 1) & ~(alignment - 1);
    const std::size_t room = std::clamp<std::size_t>(textBytes, 256, runBytes);
    const std::size_t bytes = sizeof(JsonArena) + first + room;
    char* memory = static_cast<char*>(takeMemory(bytes));
    auto* arena = new (memory) JsonArena;
    arena->m_cursor = memory + sizeof(JsonArena) + first;
    arena->m_limit = memory + bytes;
    arena->m_runRoom = room;
    return arena;
}

void JsonArena::destroy(JsonArena* arena) noexcept
{
    if (!arena) return;
    Run* run = arena->m_runs;
    while (run) {
        Run* next = run->next;
        std::free(run);
        run = next;
    }
    std::free(arena);
}

void* JsonArena::allocateInNewRun(std::size_t bytes)
{
    const std::size_t room = std::max(bytes, std::min(2 * m_runRoom, runBytes));
    char* memory = static_cast<char*>(takeMemory(sizeof(Run) + room));
    auto* run = new (memory) Run{m_runs};
    m_runs = run;
    char* block = memory + sizeof(Run);
    // A block larger than a run takes a run of its own; the current run
    // keeps its room for what follows.
    if (bytes >= runBytes) return block;
    m_cursor = block + bytes;
    m_limit = block + room;
    m_runRoom = room;
    return block;
}

} // namespace Json
} // namespace dslib
