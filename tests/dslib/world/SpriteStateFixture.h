/*
 * Builds sprite resources from plain specs and puts them behind the service table's resource
 * manager for as long as a scoped object lives. A request by name reaches the factory, which looks
 * up the spec and returns a new loader; that loader builds the frames in memory, then overwrites
 * their durations and attaches the parameters. Parameters have a loader of their own, which the
 * sprite loader loads on construction and unloads on destruction. The service table must exist
 * before the scoped object is made and still be current when it is destroyed.
 */
#pragma once
// Sprite resources served by name from memory, with chosen frame durations
// and parameters, through a resource factory that also lists names by
// prefix, as the resource archive does.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "support/SpriteFixtures.h"

namespace worldtest {

// One parameter entry: name, frame (or -1), id (or -1), and its 32-bit values.
struct ParamEntry {
    std::string name;
    std::int16_t frame;
    std::int16_t id;
    std::vector<std::int32_t> values;
};

struct SpriteSpec {
    std::vector<std::uint16_t> durations;
    std::vector<ParamEntry> params;
};

class ParamsLoader : public dslib::ResourceLoader {
public:
    explicit ParamsLoader(std::vector<ParamEntry> entries) : m_entries(std::move(entries)) {}
    ~ParamsLoader() override
    {
        if (getLoadCount() > 0) {
            delete m_data;
            dropData();
        }
    }
    dslib::ResourceData* loadData() const override
    {
        auto* p = new dslib::ParamsResourceData();
        for (const ParamEntry& e : m_entries) {
            const std::uint32_t size = static_cast<std::uint32_t>(e.values.size() * 4);
            // An entry without values still gets a one-byte zeroed buffer, while the size passed
            // on stays 0.
            std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]());
            std::memcpy(bytes.get(), e.values.data(), size);
            // The first argument depends only on the value count: four values give 5 with 16
            // bytes, while one value gives 4 with 4 bytes.
            p->add(e.name, e.frame, e.id, new dslib::Param(e.values.size() == 4 ? 5 : 4, std::move(bytes), size));
        }
        p->sort();
        return p;
    }

private:
    std::vector<ParamEntry> m_entries;
};

class TimedSpriteLoader : public testsupport::MemorySpriteLoader {
public:
    // The number of durations sets the number of frames, so durations {4, 6} give two identical
    // frames. Without parameters m_params stays empty, and the later steps that use it are
    // skipped.
    explicit TimedSpriteLoader(const SpriteSpec& spec)
        : MemorySpriteLoader(
              std::vector<std::vector<std::uint8_t>>(spec.durations.size(), testsupport::solidFrame(200, 100, 50)), 3,
              0x7700),
          m_durations(spec.durations)
    {
        if (!spec.params.empty()) {
            m_params = dslib::ResourceRef<dslib::ParamsResourceData, 0>(new ParamsLoader(spec.params));
            m_params.getLoader()->load();
        }
    }
    ~TimedSpriteLoader() override
    {
        if (m_params) m_params.getLoader()->unload();
    }
    dslib::ResourceData* loadData() const override
    {
        auto* s = static_cast<dslib::SpriteResourceData*>(MemorySpriteLoader::loadData());
        // Both counts come from the same spec, so each index has a frame.
        for (std::size_t i = 0; i < m_durations.size(); ++i)
            s->getFrame(unsigned(i))->duration = m_durations[i];
        if (m_params) s->setParams(m_params);
        return s;
    }

private:
    std::vector<std::uint16_t> m_durations;
    dslib::ResourceRef<dslib::ParamsResourceData, 0> m_params;
};

class SpriteNames : public dslib::ResourceFactory {
public:
    explicit SpriteNames(std::map<std::string, SpriteSpec> sprites)
        : ResourceFactory("Test"), m_sprites(std::move(sprites))
    {}
    // One leading slash is dropped before the lookup, so "/char/hero" and "char/hero" both find
    // the key "char/hero". An unknown name gives an empty reference.
    dslib::ResourceRef<dslib::ResourceData, 0> create(const std::string& name) override
    {
        // The manager asks for normalised paths ("/char/hero").
        auto it = m_sprites.find(!name.empty() && name[0] == '/' ? name.substr(1) : name);
        if (it == m_sprites.end()) return {};
        return dslib::ResourceRef<dslib::ResourceData, 0>(new TimedSpriteLoader(it->second));
    }
    // Compares the prefix with the keys as stored, without dropping a slash. Names are visited in
    // sorted order, and an empty prefix matches them all.
    unsigned visitNamesMatchingPrefixHelper(const std::string& prefix, dslib::VirtualVoidFunctorBase& callback) override
    {
        unsigned n = 0;
        for (const auto& [name, spec] : m_sprites)
            if (name.compare(0, prefix.size(), prefix) == 0) {
                callback(name);
                ++n;
            }
        return n;
    }

private:
    std::map<std::string, SpriteSpec> m_sprites;
};

// Installs a resource manager serving `sprites` in the current service table.
class SpriteLibrary {
public:
    explicit SpriteLibrary(std::map<std::string, SpriteSpec> sprites)
    {
        m_saved = theDSLib->resourceManager;
        m_manager = new dslib::ResourceManager();
        m_manager->appendLoader(new SpriteNames(std::move(sprites)));
        theDSLib->resourceManager = m_manager;
    }
    ~SpriteLibrary()
    {
        // The old manager goes back first, so the table never points at a deleted one. Nested
        // libraries must end in reverse order of creation.
        theDSLib->resourceManager = m_saved;
        delete m_manager;
    }
    dslib::ResourceManager& manager() { return *m_manager; }

private:
    dslib::ResourceManager* m_manager;
    dslib::ResourceManager* m_saved;
};

} // namespace worldtest
