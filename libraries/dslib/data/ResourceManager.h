#pragma once
// Placeholder until the resource manager lands; replaced by the real one.

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class ResourceData {
public:
    virtual ~ResourceData() = default;
    std::int32_t type = 0;
};

class BinaryResourceData : public ResourceData {
public:
    BinaryResourceData(const std::uint8_t* p, std::uint32_t n) : payload(p), payloadSize(n) { type = 4; }
    const std::uint8_t* getPayload() const { return payload; }
    std::uint32_t getPayloadSize() const { return payloadSize; }
    const std::uint8_t* payload;
    std::uint32_t payloadSize;
};

class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;
    virtual ResourceData* loadData() const = 0;
    void load()
    {
        if (loadCount++ == 0)
            data = loadData();
    }
    void unload()
    {
        if (loadCount && --loadCount == 0) {
            delete data;
            data = nullptr;
        }
    }
    ResourceData* data = nullptr;
    std::uint16_t referenceCount = 0;
    std::uint16_t loadCount = 0;
};

template <class T, int N>
class ResourceRef {
public:
    ResourceRef() = default;
    explicit ResourceRef(ResourceLoader* l) { take(l); }
    ResourceRef(const ResourceRef& o) { take(o.m_loader); }
    template <class U, int M>
    ResourceRef(const ResourceRef<U, M>& o) { take(o.getLoader()); }
    ~ResourceRef() { release(); }
    ResourceRef& operator=(const ResourceRef& o)
    {
        ResourceLoader* old = m_loader;
        take(o.m_loader);
        releaseLoader(old);
        return *this;
    }
    ResourceLoader* getLoader() const { return m_loader; }
    T* get() const { return m_loader ? static_cast<T*>(m_loader->data) : nullptr; }
    explicit operator bool() const { return m_loader != nullptr; }
    void release()
    {
        releaseLoader(m_loader);
        m_loader = nullptr;
    }

private:
    void take(ResourceLoader* l)
    {
        if (l) {
            ++l->referenceCount;
            if (N == 1)
                l->load();
        }
        m_loader = l;
    }
    static void releaseLoader(ResourceLoader* l)
    {
        if (!l)
            return;
        if (N == 1)
            l->unload();
        if (--l->referenceCount == 0)
            delete l;
    }
    ResourceLoader* m_loader = nullptr;
};

class ResourceManager {
public:
    ResourceRef<ResourceData, 0> getNonSafe(const std::string& name)
    {
        auto f = m_cache.find(name);
        return f == m_cache.end() ? ResourceRef<ResourceData, 0>() : f->second;
    }
    void add(const std::string& name, const ResourceRef<ResourceData, 0>& ref) { m_cache[name] = ref; }
    std::map<std::string, ResourceRef<ResourceData, 0>> m_cache;
};

} // namespace dslib
