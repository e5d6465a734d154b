#pragma once

// Resources loaded by name. A loader is the cached, shared object: it produces
// its resource data on the first load and frees it on the last unload. Callers
// hold loaders through ResourceRef handles; a handle with N = 1 also keeps the
// resource loaded.

#include <cstdint>
#include <string>

namespace dslib {

class ResourceData {
public:
    enum Type : std::uint32_t { kPalette = 0, kSprite = 1, kParams = 3, kBinary = 4 };

    explicit ResourceData(std::uint32_t type) : m_type(type) {}
    virtual ~ResourceData();
    virtual ResourceData* clone() const;
    // Memory the resource occupies: its own object and what it owns.
    virtual std::uint32_t getTotalSize() const;

    std::uint32_t getType() const { return m_type; }

protected:
    ResourceData(const ResourceData&) = default;
    std::uint32_t m_type;
};

class ResourceLoader {
public:
    ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;
    virtual ~ResourceLoader();
    virtual ResourceData* loadData() const = 0;

    void load();
    void unload();

    ResourceData* getData() const { return m_data; }
    std::int32_t getHash() const { return m_hash; }
    const std::string& getName() const { return m_name; }
    void setNameAndHash(const std::string& name, std::int32_t hash)
    {
        m_name = name;
        m_hash = hash;
    }
    std::uint16_t getRefCount() const { return m_refCount; }
    std::uint16_t getLoadCount() const { return m_loadCount; }

    // Handle bookkeeping; releasing the last reference deletes the loader.
    void addRef() { ++m_refCount; }
    static void release(ResourceLoader* loader)
    {
        if (loader && --loader->m_refCount == 0) delete loader;
    }

protected:
    // For loaders whose owner always unloads them before deleting them.
    void dropData() { m_data = nullptr; }
    ResourceData* m_data = nullptr;

private:
    std::int32_t m_hash = 0;
    std::string m_name;
    std::uint16_t m_refCount = 0;
    std::uint16_t m_loadCount = 0;
};

template <typename T, int N>
class ResourceRef {
public:
    ResourceRef() = default;
    explicit ResourceRef(ResourceLoader* loader) : m_loader(loader) { take(loader); }
    ResourceRef(const ResourceRef& other) : m_loader(other.m_loader) { take(m_loader); }
    template <typename U, int M>
    ResourceRef(const ResourceRef<U, M>& other) : m_loader(other.getLoader())
    {
        take(m_loader);
    }
    ~ResourceRef() { drop(m_loader); }

    ResourceRef& operator=(const ResourceRef& other) { return assign(other.m_loader); }
    template <typename U, int M>
    ResourceRef& operator=(const ResourceRef<U, M>& other)
    {
        return assign(other.getLoader());
    }

    ResourceLoader* getLoader() const { return m_loader; }
    // The loader's data read as T; null while not loaded or for an empty handle.
    T* get() const { return m_loader ? static_cast<T*>(m_loader->getData()) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return m_loader != nullptr; }
    void reset() { assign(nullptr); }

private:
    static void take(ResourceLoader* l)
    {
        if (!l) return;
        l->addRef();
        if (N == 1) l->load();
    }
    static void drop(ResourceLoader* l)
    {
        if (!l) return;
        if (N == 1) l->unload();
        ResourceLoader::release(l);
    }
    ResourceRef& assign(ResourceLoader* l)
    {
        // Take the new loader first so that assigning a handle to itself is harmless.
        take(l);
        drop(m_loader);
        m_loader = l;
        return *this;
    }

    ResourceLoader* m_loader = nullptr;
};

} // namespace dslib
