#include "dslib/data/ResourceManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/RdtResourceFactory.h"

#include <algorithm>
#include <string_view>

namespace dslib {

ResourceManager::~ResourceManager()
{
    printResources();
    clearLoaders();
    for (auto& handle : m_permanent)
        handle.reset();
    m_permanent.clear();
    for (int slot = kSlots - 1; slot >= 0; --slot)
        m_table[slot].reset();
}

int ResourceManager::generateHash(const std::string& name)
{
    return dslib::generateHash(name) & (kSlots - 1);
}

ResourceRef<ResourceData, 0> ResourceManager::get(const std::string& name)
{
    ResourceRef<ResourceData, 0> found = getNonSafe(name);
    if (!found) found = getBroken();
    return found;
}

ResourceRef<ResourceData, 0> ResourceManager::getBroken()
{
    return getNonSafe("tools/broken");
}

ResourceRef<ResourceData, 0> ResourceManager::getNonSafe(const std::string& name)
{
    const bool steady = answersHold();
    if (steady) {
        // Names holding a NUL are refused below, before anything is remembered.
        const auto known = m_answers.find(name);
        if (known != m_answers.end()) return ResourceRef<ResourceData, 0>(known->second);
    }
    if (name.find('\0') != std::string::npos) return {};
    // Not answered from memory: what a caller kept from earlier answers may
    // not be what this look-up gives.
    m_answersStamp = ++s_lastAnswersStamp;
    // The candidates are built in buffers kept from call to call, so that a
    // look-up allocates nothing once they have grown. A factory that asks for
    // another resource while it makes one gets buffers of its own.
    std::string ownLocalised, ownPlain;
    const bool nested = m_lookingUp;
    std::string& localised = nested ? ownLocalised : m_candidates[0];
    std::string& plain = nested ? ownPlain : m_candidates[1];
    m_lookingUp = true;
    ResourceRef<ResourceData, 0> found;
    if (getNormalizedPathPair(name.c_str(), static_cast<std::uint32_t>(name.size()), localised, plain))
        if (!(found = getNonSafeNormalized(localised))) found = getNonSafeNormalized(plain);
    m_lookingUp = nested;
    if (steady) remember(name, found.getLoader());
    return found;
}

std::uint64_t ResourceManager::getAnswersStamp()
{
    return answersHold() ? m_answersStamp : 0;
}

void ResourceManager::forgetAnswers()
{
    m_answers.clear();
    m_answersStamp = ++s_lastAnswersStamp;
}

bool ResourceManager::answersHold()
{
    if (!m_steadyFactories) return false;
    const Localization* loc = theDSLib->localization;
    // Asked on every look-up: the prefix's length is known, so no strlen.
    const std::string_view prefix = loc ? std::string_view(loc->getPathPrefix(), loc->getPrefixLength()) : "";
    if (m_answersFileChanges != FileMan::getChangeCount() ||
        m_answersContentChanges != ResourceFactory::getContentChanges() || m_answersPrefix != prefix) {
        forgetAnswers();
        m_answersFileChanges = FileMan::getChangeCount();
        m_answersContentChanges = ResourceFactory::getContentChanges();
        m_answersPrefix = prefix;
    }
    return true;
}

void ResourceManager::remember(const std::string& name, ResourceLoader* loader)
{
    // A loader is remembered only while the cache holds it: any change to the
    // cache forgets every answer, so none can outlive its loader. (A full
    // table can leave a new loader uncached.)
    if (loader) {
        const int slot = findUsed(loader->getName(), loader->getHash());
        if (slot < 0 || m_table[slot].getLoader() != loader) return;
    }
    if (m_answers.size() >= kMaxAnswers) forgetAnswers();
    m_answers.emplace(name, loader);
}

void ResourceManager::factoriesChanged()
{
    forgetAnswers();
    m_steadyFactories =
        !m_factories.empty() && std::all_of(m_factories.begin(), m_factories.end(),
                                            [](const ResourceFactory* f) { return f->hasSteadyContents(); });
}

void ResourceManager::appendLoader(ResourceFactory* factory)
{
    m_factories.push_back(factory);
    factoriesChanged();
}

ResourceRef<ResourceData, 0> ResourceManager::getNonSafeNormalized(const std::string& name)
{
    const int hash = generateHash(name);
    const int slot = findUsed(name, hash);
    if (slot >= 0) return m_table[slot];
    ResourceRef<ResourceData, 0> made;
    for (ResourceFactory* factory : m_factories)
        if ((made = factory->create(name))) break;
    if (!made) return made;
    made.getLoader()->setNameAndHash(name, hash);
    add(hash, made);
    return made;
}

void ResourceManager::add(const std::string& name, const ResourceRef<ResourceData, 0>& handle)
{
    if (!handle) return;
    const int hash = generateHash(name);
    handle.getLoader()->setNameAndHash(name, hash);
    add(hash, handle);
}

void ResourceManager::add(int hash, const ResourceRef<ResourceData, 0>& handle)
{
    int slot = findUnused(hash);
    if (slot < 0) {
        clean(32, kSlots);
        slot = findUnused(hash);
        if (slot < 0) {
            printResources();
            return;
        }
    }
    forgetAnswers();
    m_table[slot] = handle;
    ++m_entryCount;
    if (m_entryCount > 64) clean(8, kSlots);
}

int ResourceManager::findUsed(const std::string& name, int hash) const
{
    if (hash < 0) hash = generateHash(name);
    int slot = hash & (kSlots - 1);
    for (int i = 0; i < kSlots; ++i, slot = next(slot)) {
        const ResourceLoader* l = m_table[slot].getLoader();
        if (!l) return -1;
        if (l->getHash() == hash && l->getName() == name) return slot;
    }
    return -2;
}

int ResourceManager::findUnused(int start) const
{
    int slot = start & (kSlots - 1);
    for (int i = 0; i < kSlots; ++i, slot = next(slot))
        if (!m_table[slot]) return slot;
    return -1;
}

void ResourceManager::reinsert(ResourceRef<ResourceData, 0>& handle)
{
    const int slot = findUnused(handle.getLoader()->getHash());
    m_table[slot] = handle; // a slot is free: the handle was just taken out
    ++m_entryCount;
}

int ResourceManager::remove(const std::string& name, int hash)
{
    if (hash < 0) hash = generateHash(name);
    const int found = findUsed(name, hash);
    if (found < 0) return found;
    forgetAnswers();
    m_table[found].reset();
    --m_entryCount;
    // Every entry after the freed slot on the probe run may have passed over
    // it: take each out and put it back, so that all stay reachable. Entries of
    // the same hash thereby move up into the freed slot.
    for (int slot = next(found), i = 1; i < kSlots && m_table[slot]; ++i, slot = next(slot)) {
        ResourceRef<ResourceData, 0> moved = m_table[slot];
        m_table[slot].reset();
        --m_entryCount;
        reinsert(moved);
    }
    return found;
}

void ResourceManager::clean(int count, int steps)
{
    while (steps > 0) {
        const ResourceLoader* l = m_table[m_cleanCursor].getLoader();
        if (l && l->getRefCount() == 1) {
            const std::string name = l->getName();
            remove(name, l->getHash());
            if (--count == 0) return;
        }
        m_cleanCursor = (m_cleanCursor + 1) & (kSlots - 1);
        --steps;
    }
}

void ResourceManager::clear()
{
    forgetAnswers();
    std::vector<ResourceRef<ResourceData, 0>> kept;
    for (int slot = 0; slot < kSlots; ++slot) {
        ResourceRef<ResourceData, 0>& entry = m_table[slot];
        if (!entry) continue;
        if (entry.getLoader()->getRefCount() > 1) kept.push_back(entry);
        entry.reset();
        --m_entryCount;
    }
    // Entries that others still hold go back on their probe paths, so that a
    // later request finds them instead of making a second loader.
    for (auto& handle : kept)
        reinsert(handle);
    m_cleanCursor = 0;
}

void ResourceManager::addPermaResource(const std::string& name)
{
    m_permanent.emplace_back(getNonSafe(name));
}

void ResourceManager::addRdtLoader(const std::string& path)
{
    m_factories.push_back(new RdtResourceFactory(path));
    factoriesChanged();
}

void ResourceManager::removeRdtLoader(const std::string& path)
{
    auto it =
        std::find_if(m_factories.begin(), m_factories.end(), [&](ResourceFactory* f) { return f->getName() == path; });
    if (it == m_factories.end()) return;
    delete *it;
    m_factories.erase(it);
    factoriesChanged();
}

void ResourceManager::removeLoader(ResourceFactory* factory)
{
    m_factories.remove(factory);
    factoriesChanged();
}

void ResourceManager::clearLoaders()
{
    for (ResourceFactory* f : m_factories)
        delete f;
    m_factories.clear();
    factoriesChanged();
}

void ResourceManager::getLoaderResources(std::vector<std::string>& list)
{
    for (ResourceFactory* f : m_factories)
        f->getResourceList(list);
}

} // namespace dslib
