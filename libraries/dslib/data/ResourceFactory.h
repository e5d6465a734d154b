#pragma once

// A resource factory turns a resource name into a loader. The resource manager
// asks its factories in order; an empty handle means "not mine".

#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace dslib {

// Callback over resource names.
class VirtualVoidFunctorBase {
public:
    virtual ~VirtualVoidFunctorBase() = default;
    virtual void operator()(const std::string& name) = 0;
};

template <typename F>
class VisitStringFunctor : public VirtualVoidFunctorBase {
public:
    explicit VisitStringFunctor(F f) : m_f(std::move(f)) {}
    void operator()(const std::string& name) override { m_f(name); }

private:
    F m_f;
};

class AddStringToListFunctor : public VirtualVoidFunctorBase {
public:
    explicit AddStringToListFunctor(std::vector<std::string>& list) : m_list(list) {}
    void operator()(const std::string& name) override { m_list.push_back(name); }

private:
    std::vector<std::string>& m_list;
};

// Names a factory whose contents do not change could not supply. The engine
// asks for the same absent names again and again (optional button art, a
// language's own copy of a file), and each answer otherwise costs a search of
// an index. Bounded, so names from data cannot grow it without end.
class MissedNames {
public:
    bool has(const std::string& name) const { return m_names.count(name) != 0; }
    void add(const std::string& name)
    {
        if (m_names.size() >= kMax) m_names.clear();
        m_names.insert(name);
    }
    void clear() { m_names.clear(); }

private:
    static constexpr std::size_t kMax = 1024;
    std::unordered_set<std::string> m_names;
};

class ResourceFactory {
public:
    explicit ResourceFactory(std::string name) : m_name(std::move(name)) {}
    ResourceFactory(const ResourceFactory&) = delete;
    ResourceFactory& operator=(const ResourceFactory&) = delete;
    virtual ~ResourceFactory();

    virtual ResourceRef<ResourceData, 0> create(const std::string& name) = 0;
    virtual void getResourceList(std::vector<std::string>& list);
    virtual unsigned visitNamesMatchingPrefixHelper(const std::string& prefix, VirtualVoidFunctorBase& callback);

    template <typename F>
    unsigned visitNamesMatchingPrefix(const std::string& prefix, F f)
    {
        VisitStringFunctor<F> wrapper(std::move(f));
        return visitNamesMatchingPrefixHelper(prefix, wrapper);
    }

    const std::string& getName() const { return m_name; }

    // True when what the factory supplies changes only with what the file
    // manager can find (FileMan::getChangeCount) or through contentsChanged():
    // the resource manager may then remember its answers. A factory that can
    // gain or lose names any other way keeps the default.
    virtual bool hasSteadyContents() const { return false; }
    // Grows whenever a factory with steady contents changes them.
    static std::uint32_t getContentChanges() { return ms_contentChanges; }

protected:
    static void contentsChanged() { ++ms_contentChanges; }

    std::string m_name;

private:
    static std::uint32_t ms_contentChanges;
};

// Serves any file the file manager can find, as a binary resource.
class FileResourceFactory : public ResourceFactory {
public:
    FileResourceFactory() : ResourceFactory("File") {}
    ResourceRef<ResourceData, 0> create(const std::string& name) override;
    bool hasSteadyContents() const override { return true; }
};

} // namespace dslib
