#pragma once

// The one resource manager: names are tried through their candidate paths,
// answered from a 512-slot open-addressed cache when possible, and otherwise by
// the first factory that supplies them. A request nobody can satisfy gets the
// placeholder "tools/broken".

#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceLoader.h"

#include <array>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace dslib {

class BinaryResourceData;

class ResourceManager {
public:
    static constexpr int kSlots = 512;
    static constexpr int kProbeStep = 89;

    ResourceManager() = default;
    // Shut-down order: loaders cleared, permanent resources released, then the
    // cache from its last slot to its first.
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    ResourceRef<ResourceData, 0> get(const std::string& name);
    ResourceRef<ResourceData, 0> getNonSafe(const std::string& name);
    ResourceRef<ResourceData, 0> getNonSafeNormalized(const std::string& name);
    ResourceRef<ResourceData, 0> getBroken();

    void add(const std::string& name, const ResourceRef<ResourceData, 0>& handle);
    void add(int hash, const ResourceRef<ResourceData, 0>& handle);
    int remove(const std::string& name, int hash);
    void clean(int count, int steps);
    void clear();
    int findUsed(const std::string& name, int hash) const;
    int findUnused(int start) const;
    static int generateHash(const std::string& name);

    void addPermaResource(const std::string& name);
    void addRdtLoader(const std::string& path);
    void removeRdtLoader(const std::string& path);
    void removeLoader(ResourceFactory* factory);
    // Takes ownership of the factory.
    void appendLoader(ResourceFactory* factory);
    void clearLoaders();
    void getLoaderResources(std::vector<std::string>& list);
    const std::list<ResourceFactory*>& getLoaders() const { return m_factories; }
    void printResources() const {}

    // Stays the same while every name getNonSafe answered from memory would
    // be answered so again with the same loader, and no look-up has been
    // answered otherwise; 0 while answers are not kept. A caller that asks
    // for the same names again and again may reuse the loaders it got while
    // the stamp it read after asking is unchanged. No two managers share one.
    std::uint64_t getAnswersStamp();

    int getEntryCount() const { return m_entryCount; }
    int getCleanCursor() const { return m_cleanCursor; }
    const ResourceRef<ResourceData, 0>& getSlot(int slot) const { return m_table[slot]; }

private:
    static int next(int slot) { return (slot - kProbeStep) & (kSlots - 1); }
    // Puts a handle taken out of the table back on its probe path.
    void reinsert(ResourceRef<ResourceData, 0>& handle);
    // Whether getNonSafe may answer from m_answers; forgets them first when
    // something they depend on has changed.
    bool answersHold();
    void forgetAnswers();
    void remember(const std::string& name, ResourceLoader* loader);
    void factoriesChanged();

    int m_entryCount = 0;
    int m_cleanCursor = 0;
    std::list<ResourceFactory*> m_factories;
    std::array<ResourceRef<ResourceData, 0>, kSlots> m_table;
    std::list<ResourceRef<BinaryResourceData, 1>> m_permanent;
    // Candidate names of the look-up under way (see getNonSafe).
    std::string m_candidates[2];
    bool m_lookingUp = false;

    // getNonSafe's answers by the name asked for: a cached loader, or null for
    // a name nothing supplies. Kept only while every factory has steady
    // contents, and forgotten whenever the cache or the factory list changes,
    // the file manager or a factory's contents change, or the language's
    // folder does. Layouts ask for the same names (and the same absent
    // optional art) over and over, each time through two candidate paths.
    static constexpr std::size_t kMaxAnswers = 1024;
    std::unordered_map<std::string, ResourceLoader*> m_answers;
    bool m_steadyFactories = false;
    std::uint32_t m_answersFileChanges = 0;
    std::uint32_t m_answersContentChanges = 0;
    std::string m_answersPrefix;
    static inline std::uint64_t s_lastAnswersStamp = 0;
    std::uint64_t m_answersStamp = ++s_lastAnswersStamp;
};

} // namespace dslib
